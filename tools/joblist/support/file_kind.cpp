// lstat natively; the file attributes on Windows, where a rename does not replace by itself.
#include "support/file_kind.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace joblist_tool {

#ifdef _WIN32

namespace {

EntryKind KindOfAttributes(DWORD attributes) {
    // The link test comes first because a junction or a link to a folder carries the directory
    // attribute too and would otherwise pass as a folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return EntryKind::kOther;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EntryKind::kDirectory;
    return EntryKind::kFile;
}

long long FromParts(DWORD high, DWORD low) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined:
    // high 1 and low 0 give 4294967296.
    return static_cast<long long>((static_cast<unsigned long long>(high) << 32) | low);
}

}  // namespace

EntryKind KindOf(const std::string& path, long long* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return EntryKind::kMissing;
    EntryKind kind = KindOfAttributes(data.dwFileAttributes);
    // Anything but a file leaves `size` as the caller set it, so the kind has to be checked before
    // the size is used.
    if (kind == EntryKind::kFile && size != nullptr)
        *size = FromParts(data.nFileSizeHigh, data.nFileSizeLow);
    return kind;
}

// The attributes of the search are those GetFileAttributesEx gives for the same entry.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAA found;
    // This call already fills `found` with the first entry, hence the loop that tests at its end.
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            entries.push_back(
                FolderEntry{found.cFileName, KindOfAttributes(found.dwFileAttributes)});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

bool ChangeMarkOf(const std::string& path, ChangeMark& mark) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    constexpr long long kTicksPerSecond = 10000000;          // FILETIME counts 100 ns
    constexpr long long kSecondsBefore1970 = 11644473600LL;  // from 1601
    // Ticks since 1601 are split into whole seconds and a rest, then the seconds are moved to
    // 1970: 116444736015000000 gives second 1 and fraction 5000000. `identity` is not set on this
    // system and keeps what the caller's mark holds.
    long long written =
        FromParts(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    mark.modifiedSeconds = written / kTicksPerSecond - kSecondsBefore1970;
    mark.modifiedFraction = written % kTicksPerSecond;
    mark.changed = FromParts(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime);
    return true;
}

bool MakeDirectory(const std::string& path) {
    // Creating first and asking about the failure afterwards leaves no gap in which another
    // process could make the folder and turn success into an error. A missing parent gives false.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    // The flags do not allow a copy, so a move to another volume fails instead of becoming a copy
    // and a delete.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

#else

EntryKind KindOf(const std::string& path, long long* size) {
    struct stat info;
    // lstat does not follow a link in the last part of the path, so a link to a folder shows its
    // own mode and ends as kOther below.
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

// The listing's type where the file system gives one, else lstat's, so both tell the same.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return false;
    while (dirent* entry = readdir(directory)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Links, devices, sockets and pipes keep this value through the default case.
        EntryKind kind = EntryKind::kOther;
        switch (entry->d_type) {
            case DT_REG:
                kind = EntryKind::kFile;
                break;
            case DT_DIR:
                kind = EntryKind::kDirectory;
                break;
            case DT_UNKNOWN:
                kind = KindOf(path + "/" + name);
                break;
            default:
                break;
        }
        // Gone between the listing and the look: not an entry of the folder any more.
        if (kind != EntryKind::kMissing)
            entries.push_back(FolderEntry{name, kind});
    }
    closedir(directory);
    return true;
}

// Followed like the listing: the drive's root may be a link to the folder.
bool ChangeMarkOf(const std::string& path, ChangeMark& mark) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    mark.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    mark.modifiedFraction = static_cast<long long>(info.st_mtim.tv_nsec);
    // Seconds and nanoseconds go into one number, 2 s and 5 ns giving 2000000005, so a change
    // within the same second still alters the mark.
    mark.changed =
        static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    // Device and inode are folded into one value that is good only for comparing marks, not for
    // reading either number back.
    mark.identity = (static_cast<unsigned long long>(info.st_dev) << 32) ^
                    static_cast<unsigned long long>(info.st_ino);
    return true;
}

bool MakeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    // rename puts the new file in place of an old one in a single step, but fails when the two
    // paths lie on different file systems.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

std::string AbsolutePath(const std::string& path) {
#ifdef _WIN32
    char* absolute = _fullpath(nullptr, path.c_str(), 0);
#else
    char* absolute = realpath(path.c_str(), nullptr);
#endif
    // Given no buffer, both calls allocate the result with malloc, so it is copied here and
    // released with free, which accepts the null of a failure.
    std::string result = absolute != nullptr ? absolute : "";
    std::free(absolute);
    return result;
}

std::string FullPath(const std::string& path) {
#ifdef _WIN32
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // On success the length excludes the final zero; for a buffer too small it is the size needed,
    // including that zero. Hence only a length below the buffer's size means that `full` was
    // filled, and otherwise the path goes back as given.
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
#else
    if (path.empty() || path[0] == '/')
        return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr)
        return path;
    std::string folder = here;
    // Only the root folder ends in a slash: "/" and "a" give "/a", while "/home" and "a" give
    // "/home/a".
    return folder + (folder.back() == '/' ? "" : "/") + path;
#endif
}

bool CopyFileBytes(const std::string& from, const std::string& to, std::string& reason) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        reason = "cannot read " + from;
        return false;
    }
    // Opening the target empties it at once, so the source is opened before it: an unreadable
    // source leaves an existing target untouched.
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) {
        reason = std::strerror(errno);
        return false;
    }
    out << in.rdbuf();
    // Closing writes out the last buffered bytes, and a failure there shows in the stream's state
    // only afterwards, so the check must follow.
    out.close();
    if (out.fail() || in.bad()) {
        reason = "the copy is not complete";
        return false;
    }
    return true;
}

bool FileEndsWith(const std::string& longer, const std::string& shorter) {
    long long longSize = 0, shortSize = 0;
    // The size test also keeps the offset of the seek below from becoming negative.
    if (KindOf(longer, &longSize) != EntryKind::kFile ||
        KindOf(shorter, &shortSize) != EntryKind::kFile || shortSize > longSize)
        return false;
    std::ifstream a(longer, std::ios::binary), b(shorter, std::ios::binary);
    // Only the tail is compared: with 10 and 4 bytes, reading the longer file starts at byte 6.
    a.seekg(longSize - shortSize);
    char x[65536], y[65536];
    while (a && b) {
        a.read(x, sizeof x);
        b.read(y, sizeof y);
        // The last chunk is usually shorter than the buffer, so the counts must agree and only the
        // bytes really read are compared.
        if (a.gcount() != b.gcount() || std::memcmp(x, y, size_t(a.gcount())) != 0)
            return false;
    }
    // A read error also ends the loop, but without reaching the end of the file, and so does not
    // count as a match.
    return a.eof() && b.eof();
}

}  // namespace joblist_tool
