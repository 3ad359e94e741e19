// Native side of the platform door: dlopen, the message seam, files, the breakpoint.
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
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

bool IsDriveLetterPath(const char* path) {
    char letter = path[0];
    return ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && path[1] == ':';
}

void SetMessageSink(MessageSink sink, void* context) {
    gMessageRoute.sink = sink != nullptr ? sink : WriteToStderr;
    gMessageRoute.context = context;
}

void ShowMessageBox(const char* caption, const char* text) {
    gMessageRoute.sink(caption, text, gMessageRoute.context);
}

// "d:\tmp" has no meaning on this system: the letter is looked up in the environment
// ("JOBLIST_DRIVE_D=/srv/panel-d" stands for "d:"), and without a mapping the path is refused
// rather than taken as a folder named "d:" of the current directory.
bool ToNativePath(const char* windowsPath, char* nativePath, unsigned long capacity) {
    if (capacity == 0)
        return false;
    nativePath[0] = '\0';
    const char* rest = windowsPath;
    if (IsDriveLetterPath(windowsPath)) {
        char variable[sizeof kDriveVariablePrefix + 1];
        text::FormatBounded(variable, sizeof variable, "%s%c", kDriveVariablePrefix,
                            static_cast<char>(text::ToUpperAscii(windowsPath[0])));
        const char* folder = getenv(variable);
        if (folder == nullptr || folder[0] == '\0')
            return false;
        rest = windowsPath + 2;
        bool separated = rest[0] == '\\' || rest[0] == '/' || rest[0] == '\0';
        if (!text::FormatBounded(nativePath, capacity, "%s%s", folder, separated ? "" : "/")) {
            nativePath[0] = '\0';
            return false;
        }
    }
    size_t start = strlen(nativePath);
    if (!text::CopyBounded(nativePath + start, capacity - start, rest)) {
        nativePath[0] = '\0';
        return false;
    }
    for (char* c = nativePath + start; *c != '\0'; ++c) {
        if (*c == '\\')
            *c = '/';
    }
    return true;
}

// "..\opdesk\kelp32.dll" is looked for as "../opdesk/kelp32.so": separators made native and the
// Windows suffix replaced, relative to the current directory as on the panel.
LibraryHandle OpenLibrary(const char* path) {
    char native[kPathCapacity];
    if (!ToNativePath(path, native, sizeof native))
        return nullptr;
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

// A directory is no file: Win32 refuses to open one, and so does this side, also for reading,
// where fopen would succeed and every read fail.
std::FILE* OpenFile(const char* path, const char* binaryMode) {
    char native[kPathCapacity];
    if (!ToNativePath(path, native, sizeof native))
        return nullptr;
    std::FILE* file = fopen(native, binaryMode);
    struct stat info;
    if (file != nullptr && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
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
    if (!ToNativePath(path, native, sizeof native))
        return false;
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
