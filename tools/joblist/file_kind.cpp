// lstat natively; the file attributes on Windows, where a rename does not replace by itself.
#include "file_kind.h"

#include <cerrno>
#include <cstdio>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace joblist_tool {

#ifdef _WIN32

EntryKind KindOf(const std::string& path, long long* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return EntryKind::kMissing;
    // Tested before the directory bit, since a junction carries both attributes and would
    // otherwise be reported as a folder.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return EntryKind::kOther;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EntryKind::kDirectory;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301.
    // Widening before the shift keeps the high half from being lost.
    if (size != nullptr)
        *size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                       data.nFileSizeLow);
    return EntryKind::kFile;
}

bool MakeDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

#else

EntryKind KindOf(const std::string& path, long long* size) {
    struct stat info;
    // lstat describes a link itself, so a link falls through to kOther below. Any failure of the
    // call, not only an absent entry, reads as kMissing.
    if (lstat(path.c_str(), &info) != 0)
        return EntryKind::kMissing;
    if (S_ISDIR(info.st_mode))
        return EntryKind::kDirectory;
    if (!S_ISREG(info.st_mode))
        return EntryKind::kOther;
    if (size != nullptr)
        *size = static_cast<long long>(info.st_size);
    return EntryKind::kFile;
}

bool MakeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

std::string AbsolutePath(const std::string& path) {
#ifdef _WIN32
    char* absolute = _fullpath(nullptr, path.c_str(), 0);
#else
    char* absolute = realpath(path.c_str(), nullptr);
#endif
    // A null result means the path could not be resolved and becomes the empty string. Otherwise
    // the buffer was allocated by the call and is freed here once copied; free accepts null.
    std::string result = absolute != nullptr ? absolute : "";
    std::free(absolute);
    return result;
}

std::string FullPath(const std::string& path) {
#ifdef _WIN32
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // When the buffer is too small the call returns the size it needs, so a length not below the
    // buffer's size means nothing usable was written. The path then comes back unchanged, as it
    // does on failure.
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
#else
    if (path.empty() || path[0] == '/')
        return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr)
        return path;
    std::string folder = here;
    // Only the root folder ends in a slash: "/" and "a" give "/a", "/work" and "a" give "/work/a".
    return folder + (folder.back() == '/' ? "" : "/") + path;
#endif
}

}  // namespace joblist_tool
