// Where the native profile functions find a profile file: bare names in the profile folder, the
// file's name matched regardless of the case of ASCII letters, as in the Windows directory.
#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "common/text.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"

namespace platform {
namespace {

// What the Win32 functions read when no file name is given.
constexpr const char* kDefaultProfileName = "win.ini";

ProfileFileStamp StampOf(const struct stat& info) {
    return ProfileFileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                            static_cast<int64_t>(info.st_size),
                            static_cast<int64_t>(info.st_mtim.tv_sec),
                            static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

bool HasSeparator(const char* name) {
    return strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr;
}

// Owns one open directory.
class DirectoryScan {
  public:
    explicit DirectoryScan(const char* folder) : directory_(opendir(folder)) {}
    DirectoryScan(const DirectoryScan&) = delete;
    DirectoryScan& operator=(const DirectoryScan&) = delete;
    ~DirectoryScan() {
        if (directory_ != nullptr)
            closedir(directory_);
    }
    bool IsOpen() const { return directory_ != nullptr; }
    const char* NextName() {
        struct dirent* entry = readdir(directory_);
        return entry != nullptr ? entry->d_name : nullptr;
    }

  private:
    DIR* directory_;
};

// Looks for the file's name in its folder regardless of the case of ASCII letters, as the
// Windows directory would be searched.
ProfileFileState FindIgnoringCase(const char* path, char* filePath, size_t capacity) {
    const char* slash = strrchr(path, '/');
    char folder[kProfilePathCapacity];
    const char* name = path;
    text::CopyBounded(folder, sizeof folder, ".");
    if (slash != nullptr) {
        size_t folderLength = slash == path ? 1 : static_cast<size_t>(slash - path);
        memcpy(folder, path, folderLength);
        folder[folderLength] = '\0';
        name = slash + 1;
    }
    DirectoryScan scan(folder);
    if (!scan.IsOpen())
        return ProfileFileState::Unreachable;
    for (const char* entry = scan.NextName(); entry != nullptr; entry = scan.NextName()) {
        if (text::EqualsIgnoreCase(entry, name))
            return text::FormatBounded(filePath, capacity, "%s/%s", folder, entry)
                       ? ProfileFileState::Found
                       : ProfileFileState::Missing;
    }
    return ProfileFileState::Missing;
}

}  // namespace

// A bare name lies in the profile folder, anything else is a path relative to the current
// directory (or absolute), with '\' and '/' both separating.
bool ProfileFilePath(const char* fileName, char* path, size_t capacity) {
    if (fileName == nullptr)
        fileName = kDefaultProfileName;
    if (HasSeparator(fileName)) {
        return ToNativePath(fileName, path, static_cast<unsigned long>(capacity));
    }
    const char* folder = getenv(kProfileDirectoryVariable);
    if (folder == nullptr || folder[0] == '\0')
        folder = ".";
    return text::FormatBounded(path, capacity, "%s/%s", folder, fileName);
}

// A path ending in a separator names no file (as an empty name in the profile folder does); a
// folder read as a profile file is empty, as under Wine.
ProfileFileState LocateProfileFile(const char* path, char* filePath, size_t capacity,
                                   ProfileFileStamp* stamp) {
    size_t length = strlen(path);
    if (length == 0 || path[length - 1] == '/')
        return ProfileFileState::Unreachable;
    text::CopyBounded(filePath, capacity, path);
    struct stat info;
    if (stat(path, &info) != 0) {
        if (errno != ENOENT)
            return ProfileFileState::Unreachable;
        ProfileFileState state = FindIgnoringCase(path, filePath, capacity);
        if (state != ProfileFileState::Found)
            return state;
        if (stat(filePath, &info) != 0)
            return ProfileFileState::Missing;
    }
    if (S_ISDIR(info.st_mode))
        return ProfileFileState::Missing;
    if (!S_ISREG(info.st_mode))
        return ProfileFileState::Unreachable;
    *stamp = StampOf(info);
    return ProfileFileState::Found;
}

bool StampProfileFile(const char* filePath, ProfileFileStamp* stamp) {
    struct stat info;
    if (stat(filePath, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *stamp = StampOf(info);
    return true;
}

// Natively the core's reader reads every profile file: there is no system reader to ask.
ProfileStringFunction SystemProfileString() {
    return nullptr;
}
ProfileIntFunction SystemProfileInt() {
    return nullptr;
}

}  // namespace platform
