// Win32 side of the platform door: the system's profile functions and where they find a file,
// LoadLibraryA, MessageBoxA, the ANSI code page and CRT files.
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

namespace {

// What the Win32 functions read when no file name is given.
constexpr const char* kDefaultProfileName = "win.ini";
// A file named under this key is read from the registry by the system's functions.
constexpr const char* kIniFileMappingKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\";

// A name without a folder and without a drive, which the system looks up in the Windows
// directory.
bool IsBareName(const char* name) {
    return strpbrk(name, "\\/") == nullptr && !(name[0] != '\0' && name[1] == ':');
}

bool IsMappedToRegistry(const char* path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    char subkey[MAX_PATH * 2];
    size_t prefix = strlen(kIniFileMappingKey);
    size_t length = strlen(name);
    if (prefix + length >= sizeof subkey)
        return true;  // no such key could be asked for: the system decides
    memcpy(subkey, kIniFileMappingKey, prefix);
    memcpy(subkey + prefix, name, length + 1);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool StampOf(const char* path, ProfileFileStamp* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    *stamp = ProfileFileStamp{
        0, 0, static_cast<int64_t>((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow),
        static_cast<int64_t>((uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                             data.ftLastWriteTime.dwLowDateTime),
        0};
    return true;
}

}  // namespace

// As the system's functions do: a bare name in the Windows directory, anything else made a full
// path.
bool ProfileFilePath(const char* fileName, char* path, size_t capacity) {
    if (fileName == nullptr)
        fileName = kDefaultProfileName;
    if (capacity == 0 || capacity > 0x7FFFFFFF)
        return false;
    if (!IsBareName(fileName)) {
        DWORD length = GetFullPathNameA(fileName, static_cast<DWORD>(capacity), path, nullptr);
        return length > 0 && length < capacity;
    }
    UINT folder = GetWindowsDirectoryA(path, static_cast<UINT>(capacity));
    size_t name = strlen(fileName);
    if (folder == 0 || folder + 1 + name >= capacity)
        return false;
    path[folder] = '\\';
    memcpy(path + folder + 1, fileName, name + 1);
    return true;
}

// The core's reader takes a regular file that the system would read from disk; everything else
// (a file mapped to the registry, a missing file, a folder, a path the system cannot look at) is
// left to the system's functions, which alone know what they answer for it.
ProfileFileState LocateProfileFile(const char* path, char* filePath, size_t capacity,
                                   ProfileFileStamp* stamp) {
    size_t length = strlen(path);
    if (length >= capacity || IsMappedToRegistry(path) || !StampOf(path, stamp))
        return ProfileFileState::System;
    memcpy(filePath, path, length + 1);
    return ProfileFileState::Found;
}

bool StampProfileFile(const char* filePath, ProfileFileStamp* stamp) {
    return StampOf(filePath, stamp);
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

namespace {

// ASCII is the same in every ANSI code page Windows runs with (and in UTF-8), both ways: such
// texts, the NC names and monikers of every SELECT line, need not go through the system's tables.
size_t AsciiLength(const char* ansi) {
    size_t length = 0;
    while (static_cast<unsigned char>(ansi[length]) - 1u < 0x7Fu)
        ++length;
    return ansi[length] == '\0' ? length : size_t(-1);
}

bool AllAscii(const OLECHAR* wide, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (wide[i] >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

int AnsiToWide(const char* ansi, OLECHAR* wide, size_t capacity) {
    if (capacity == 0)
        return -1;
    size_t ascii = AsciiLength(ansi);
    if (ascii < capacity) {  // a text too long for the room fails as the system's conversion does
        for (size_t i = 0; i <= ascii; ++i)
            wide[i] = static_cast<OLECHAR>(ansi[i]);
        return static_cast<int>(ascii);
    }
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
    if (capacity == 1) {  // room for the terminator only: the system's call would count instead
        ansi[0] = '\0';
        return -1;
    }
    if (length < capacity && AllAscii(wide, length)) {
        for (size_t i = 0; i < length; ++i)
            ansi[i] = static_cast<char>(wide[i]);
        ansi[length] = '\0';
        return static_cast<int>(length);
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
    size_t ascii = AsciiLength(ansi);
    if (ascii != size_t(-1))
        return ascii;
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
