// The native GetPrivateProfileStringA / GetPrivateProfileIntA: finds the profile file, keeps a
// few parsed files so that repeated reads of one file cost a lookup, and reads through the parser.
#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <new>

#include "common/text.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"
#include "platform/posix/profile_reader.h"
#include "platform/stream.h"

namespace platform {
namespace {

using profile::ParsedProfile;

constexpr size_t kPathCapacity = 4096;
constexpr int kCachedFiles = 4;
// What the Win32 functions read when no file name is given.
constexpr const char* kDefaultProfileName = "win.ini";

// What tells a changed file from an unchanged one.
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t seconds;
    long nanoseconds;
};

FileStamp StampOf(const struct stat& info) {
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                     info.st_mtim.tv_nsec};
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

// Every member has an initialiser so that the cache is constant-initialised: start-up reads
// profiles from a load-time constructor, which may run before dynamic initialisers.
struct CachedProfile {
    bool used = false;
    unsigned long lastUse = 0;
    char path[kPathCapacity] = {};      // the path asked for
    char filePath[kPathCapacity] = {};  // the file found for it (its letter case may differ)
    FileStamp stamp = {};
    unsigned long checkedInSnapshot = 0;  // the snapshot in which the stamp was last checked
    ParsedProfile parsed;
};

// The library takes no lock: the host calls it from one thread at a time.
struct ProfileCache {
    CachedProfile entries[kCachedFiles];
    unsigned long clock = 0;
    int parseCount = 0;
    int snapshotDepth = 0;       // ProfileSnapshot scopes open
    unsigned long snapshot = 0;  // the current (or last) snapshot's number
};
ProfileCache gCache;

// A missing file in an existing folder reads as an empty file.
const ParsedProfile kEmptyProfile;

// How a profile path turned out.
enum class FileState {
    Unreachable,  // its folder does not exist (or cannot be read): Wine's raw-default path
    Missing,      // read as an empty file
    Found
};

bool HasSeparator(const char* name) {
    return strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr;
}

// The native path of a profile name: a bare name lies in the profile folder, anything else is a
// path relative to the current directory (or absolute), with '\' and '/' both separating.
bool ProfilePath(const char* fileName, char* path, size_t capacity) {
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
FileState FindIgnoringCase(const char* path, char* filePath, size_t capacity) {
    const char* slash = strrchr(path, '/');
    char folder[kPathCapacity];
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
        return FileState::Unreachable;
    for (const char* entry = scan.NextName(); entry != nullptr; entry = scan.NextName()) {
        if (text::EqualsIgnoreCase(entry, name))
            return text::FormatBounded(filePath, capacity, "%s/%s", folder, entry)
                       ? FileState::Found
                       : FileState::Missing;
    }
    return FileState::Missing;
}

// A path ending in a separator names no file (as an empty name in the profile folder does); a
// folder read as a profile file is empty, as under Wine.
FileState Locate(const char* path, char* filePath, size_t capacity, struct stat* info) {
    size_t length = strlen(path);
    if (length == 0 || path[length - 1] == '/')
        return FileState::Unreachable;
    text::CopyBounded(filePath, capacity, path);
    if (stat(path, info) != 0) {
        if (errno != ENOENT)
            return FileState::Unreachable;
        FileState state = FindIgnoringCase(path, filePath, capacity);
        if (state != FileState::Found)
            return state;
        if (stat(filePath, info) != 0)
            return FileState::Missing;
    }
    if (S_ISDIR(info->st_mode))
        return FileState::Missing;
    return S_ISREG(info->st_mode) ? FileState::Found : FileState::Unreachable;
}

// Reads and parses the whole file; false when it cannot be read or memory runs out.
bool ParseFile(const char* filePath, off_t expectedSize, ParsedProfile* parsed) {
    Stream stream;
    if (!stream.Open(filePath, StreamMode::ReadBinary))
        return false;
    // A file that changes while it is read has a newer stamp than the one kept for it, so the
    // next read parses it again.
    size_t capacity = static_cast<size_t>(expectedSize) + 1;
    char* bytes = new (std::nothrow) char[capacity];
    if (bytes == nullptr)
        return false;
    size_t length = stream.Read(bytes, capacity);
    bool parsedOk = false;
    if (!stream.HasError()) {
        ++gCache.parseCount;
        parsedOk = parsed->Parse(bytes, length);
    }
    delete[] bytes;
    return parsedOk;
}

CachedProfile* FindCached(const char* path) {
    for (CachedProfile& entry : gCache.entries) {
        if (entry.used && strcmp(entry.path, path) == 0)
            return &entry;
    }
    return nullptr;
}

CachedProfile* LeastRecentlyUsed() {
    CachedProfile* oldest = &gCache.entries[0];
    for (CachedProfile& entry : gCache.entries) {
        if (!entry.used)
            return &entry;
        if (entry.lastUse < oldest->lastUse)
            oldest = &entry;
    }
    return oldest;
}

void Forget(CachedProfile* entry) {
    entry->used = false;
    entry->parsed.Clear();
}

bool StillCurrent(CachedProfile& entry) {
    bool inSnapshot = gCache.snapshotDepth > 0;
    if (inSnapshot && entry.checkedInSnapshot == gCache.snapshot)
        return true;
    struct stat info;
    if (stat(entry.filePath, &info) != 0 || !S_ISREG(info.st_mode) ||
        !SameStamp(entry.stamp, StampOf(info))) {
        return false;
    }
    if (inSnapshot)
        entry.checkedInSnapshot = gCache.snapshot;
    return true;
}

// The parsed file for a profile name; null when its folder does not exist. The result stays
// valid until the next call.
const ParsedProfile* OpenProfile(const char* fileName) {
    char path[kPathCapacity];
    if (!ProfilePath(fileName, path, sizeof path))
        return nullptr;
    CachedProfile* entry = FindCached(path);
    if (entry != nullptr && StillCurrent(*entry)) {
        entry->lastUse = ++gCache.clock;
        return &entry->parsed;
    }
    if (entry != nullptr)
        Forget(entry);

    char filePath[kPathCapacity];
    struct stat info;
    FileState state = Locate(path, filePath, sizeof filePath, &info);
    if (state == FileState::Unreachable)
        return nullptr;
    if (state == FileState::Missing)
        return &kEmptyProfile;

    entry = LeastRecentlyUsed();
    Forget(entry);
    if (!ParseFile(filePath, info.st_size, &entry->parsed))
        return &kEmptyProfile;  // an unreadable file gives the defaults, nothing is kept
    entry->used = true;
    entry->lastUse = ++gCache.clock;
    text::CopyBounded(entry->path, path);
    text::CopyBounded(entry->filePath, filePath);
    entry->stamp = StampOf(info);
    entry->checkedInSnapshot = gCache.snapshotDepth > 0 ? gCache.snapshot : 0;
    return &entry->parsed;
}

DWORD WINAPI ReadString(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size, const char* file) {
    if (buffer == nullptr || size == 0)
        return 0;
    return profile::ReadProfileString(OpenProfile(file), section, key, defaultValue, buffer, size);
}

UINT WINAPI ReadInt(const char* section, const char* key, INT defaultValue, const char* file) {
    return profile::ReadProfileInt(OpenProfile(file), section, key, defaultValue);
}

}  // namespace

ProfileSnapshot::ProfileSnapshot() {
    if (gCache.snapshotDepth++ == 0)
        ++gCache.snapshot;
}

ProfileSnapshot::~ProfileSnapshot() {
    --gCache.snapshotDepth;
}

uint32_t ProfileLine(const char* fileName, const char* section, const char* key) {
    return profile::EntryLine(OpenProfile(fileName), section, key);
}

ProfileStringFunction SystemProfileString() {
    return &ReadString;
}
ProfileIntFunction SystemProfileInt() {
    return &ReadInt;
}

namespace profile {

int ProfileParseCount() {
    return gCache.parseCount;
}

void ResetProfileCache() {
    for (CachedProfile& entry : gCache.entries)
        Forget(&entry);
    gCache.clock = 0;
    gCache.parseCount = 0;
}

}  // namespace profile
}  // namespace platform
