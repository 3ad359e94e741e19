// Win32 side of the platform door: the system's profile functions, LoadLibraryA, MessageBoxA,
// the ANSI code page and CRT files.
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "platform/platform.h"

namespace platform {

ProfileStringFunction SystemProfileString() {
    return &GetPrivateProfileStringA;
}
ProfileIntFunction SystemProfileInt() {
    return &GetPrivateProfileIntA;
}

bool ProfileFilePath(const char* fileName, char* path, size_t capacity) {
    if (fileName == nullptr)
        fileName = "";
    size_t length = strlen(fileName);
    if (length >= capacity)
        return false;
    memcpy(path, fileName, length + 1);
    return true;
}

// The system's functions answer for every file.
ProfileFileState LocateProfileFile(const char*, char*, size_t, ProfileFileStamp*) {
    return ProfileFileState::System;
}

bool StampProfileFile(const char*, ProfileFileStamp*) {
    return false;
}

LibraryHandle OpenLibrary(const char* path) {
    return LoadLibraryA(path);
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library) {
    if (library != nullptr)
        FreeLibrary(static_cast<HMODULE>(library));
}

void ShowMessageBox(const char* caption, const char* text) {
    MessageBoxA(nullptr, text, caption, MB_OK);
}

int AnsiToWide(const char* ansi, OLECHAR* wide, size_t capacity) {
    if (capacity == 0)
        return -1;
    int written = MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, static_cast<int>(capacity));
    if (written <= 0) {
        wide[0] = 0;
        return -1;
    }
    return written - 1;
}

int WideToAnsi(const OLECHAR* wide, size_t length, char* ansi, size_t capacity) {
    if (capacity == 0)
        return -1;
    if (length == 0) {
        ansi[0] = '\0';
        return 0;
    }
    int written = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), ansi,
                                      static_cast<int>(capacity - 1), nullptr, nullptr);
    if (written <= 0) {
        ansi[0] = '\0';
        return -1;
    }
    ansi[written] = '\0';
    return written;
}

bool IsAnsiLeadByte(char byte) {
    return IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE;
}

size_t WideLength(const char* ansi) {
    int units = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    return units > 0 ? static_cast<size_t>(units - 1) : 0;
}

std::FILE* OpenFile(const char* path, const char* binaryMode) {
    return fopen(path, binaryMode);
}

bool TruncateFile(std::FILE* file, int64_t length) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER position;
    position.QuadPart = length;
    return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

bool SeekFile(std::FILE* file, int64_t offset, int origin) {
    return _fseeki64(file, offset, origin) == 0;
}

int64_t TellFile(std::FILE* file) {
    return _ftelli64(file);
}

bool RemoveFile(const char* path) {
    return DeleteFileA(path) != FALSE;
}

void Breakpoint() {
    __asm__ volatile("int3");
}

}  // namespace platform
