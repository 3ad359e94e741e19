// Native side of the platform door: dlopen, the message seam, files, the breakpoint.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "common/text.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"

namespace platform {
namespace {

void WriteToStderr(const char* caption, const char* text, void*) {
    fprintf(stderr, "%s: %s\n", caption, text);
}

struct MessageRoute {
    MessageSink sink;
    void* context;
};
MessageRoute gMessageRoute = {WriteToStderr, nullptr};

constexpr size_t kPathCapacity = 4096;

}  // namespace

void SetMessageSink(MessageSink sink, void* context) {
    gMessageRoute.sink = sink != nullptr ? sink : WriteToStderr;
    gMessageRoute.context = context;
}

void ShowMessageBox(const char* caption, const char* text) {
    gMessageRoute.sink(caption, text, gMessageRoute.context);
}

void ToNativePath(const char* windowsPath, char* nativePath, unsigned long capacity) {
    text::CopyBounded(nativePath, capacity, windowsPath);
    for (char* c = nativePath; *c != '\0'; ++c) {
        if (*c == '\\')
            *c = '/';
    }
}

// "..\opdesk\kelp32.dll" is looked for as "../opdesk/kelp32.so": separators made native and the
// Windows suffix replaced, relative to the current directory as on the panel.
LibraryHandle OpenLibrary(const char* path) {
    char native[kPathCapacity];
    ToNativePath(path, native, sizeof native);
    size_t length = strlen(native);
    if (length >= 4 && text::EqualsIgnoreCase(native + length - 4, ".dll")) {
        native[length - 4] = '\0';
        text::AppendBounded(native, ".so");
    }
    return dlopen(native, RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
    return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
    if (library != nullptr)
        dlclose(library);
}

std::FILE* OpenFile(const char* path, const char* binaryMode) {
    char native[kPathCapacity];
    if (!text::FitsField(path, sizeof native))
        return nullptr;
    ToNativePath(path, native, sizeof native);
    return fopen(native, binaryMode);
}

bool TruncateFile(std::FILE* file, int64_t length) {
    return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

bool SeekFile(std::FILE* file, int64_t offset, int origin) {
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
}

int64_t TellFile(std::FILE* file) {
    return static_cast<int64_t>(ftello(file));
}

bool RemoveFile(const char* path) {
    char native[kPathCapacity];
    if (!text::FitsField(path, sizeof native))
        return false;
    ToNativePath(path, native, sizeof native);
    return remove(native) == 0;
}

void Breakpoint() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("int3");
#else
    raise(SIGTRAP);
#endif
}

}  // namespace platform
