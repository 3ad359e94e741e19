// The file cache of the profile functions: keeps a few parsed files so that repeated reads of one
// file cost a look-up, and reads through the parser.
#include "profile/profile_files.h"

#include <cstring>
#include <new>

#include "common/text.h"
#include "platform/stream.h"
#include "profile/profile_reader.h"

namespace profile {
namespace {

using platform::ProfileFileStamp;
using platform::ProfileFileState;

constexpr size_t kPathCapacity = platform::kProfilePathCapacity;
constexpr int kCachedFiles = 4;
constexpr size_t kNameCapacity = 260;

bool SameStamp(const ProfileFileStamp& a, const ProfileFileStamp& b) {
    return a.device == b.device && a.file == b.file && a.size == b.size && a.seconds == b.seconds &&
           a.nanoseconds == b.nanoseconds;
}

// Every member has an initialiser so that the cache is constant-initialised: start-up reads
// profiles from a load-time constructor, which may run before dynamic initialisers.
struct CachedProfile {
    bool used = false;
    char name[kNameCapacity] = {};  // the name it was last asked by, in snapshot checkedInSnapshot
    unsigned long lastUse = 0;
    char path[kPathCapacity] = {};      // the path asked for
    char filePath[kPathCapacity] = {};  // the file found for it (its letter case may differ)
    ProfileFileStamp stamp = {};
    unsigned long checkedInSnapshot = 0;  // the snapshot in which the stamp was last checked
    bool system = false;                  // left to the system's functions (parsed is empty)
    ParsedProfile parsed;
};

// The library takes no lock: the host calls it from one thread at a time.
struct ProfileCache {
    CachedProfile entries[kCachedFiles];
    unsigned long clock = 0;
    int parseCount = 0;
    int snapshotDepth = 0;       // ProfileSnapshot scopes open
    unsigned long snapshot = 0;  // the current (or last) snapshot's number
    SystemReads system = {nullptr, nullptr};
    bool systemSet = false;  // false: the platform's
};
ProfileCache gCache;

// A missing file in an existing folder reads as an empty file.
const ParsedProfile kEmptyProfile;

// What a profile name comes to: a parsed file, a file whose folder does not exist (null), or a
// file that only the system's functions answer for.
struct OpenedProfile {
    const ParsedProfile* parsed;
    bool system;
};

// Reads and parses the whole file; false when it cannot be read or memory runs out.
bool ParseFile(const char* filePath, int64_t expectedSize, ParsedProfile* parsed) {
    platform::Stream stream;
    if (!stream.Open(filePath, platform::StreamMode::ReadBinaryWhole))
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
    entry->system = false;
    entry->name[0] = '\0';
    entry->parsed.Clear();
}

bool StillCurrent(CachedProfile& entry) {
    bool inSnapshot = gCache.snapshotDepth > 0;
    if (inSnapshot && entry.checkedInSnapshot == gCache.snapshot)
        return true;
    ProfileFileStamp stamp;
    if (!platform::StampProfileFile(entry.filePath, &stamp) || !SameStamp(entry.stamp, stamp))
        return false;
    if (inSnapshot)
        entry.checkedInSnapshot = gCache.snapshot;
    return true;
}

OpenedProfile Opened(const CachedProfile& entry) {
    return entry.system ? OpenedProfile{nullptr, true} : OpenedProfile{&entry.parsed, false};
}

// Where the system has profile functions (Win32), a file the reader cannot take whole is left to
// them: one it could not read, one in UTF-16, one whose text does not convert unit for byte.
bool LeftToSystem(bool parsed, const ParsedProfile& profile) {
    if (platform::SystemProfileString() == nullptr)
        return false;
    return !parsed || profile.Utf16() || !profile.AnsiExact();
}

// Within a snapshot a name asked again names the same file: where bare names lie does not
// change during start-up, and working its path out again costs more than the read.
CachedProfile* AskedInSnapshot(const char* fileName) {
    if (gCache.snapshotDepth == 0 || fileName == nullptr)
        return nullptr;
    for (CachedProfile& entry : gCache.entries) {
        if (entry.used && entry.checkedInSnapshot == gCache.snapshot &&
            entry.name[0] == fileName[0] && strcmp(entry.name, fileName) == 0)
            return &entry;
    }
    return nullptr;
}

void NoteAsked(CachedProfile* entry, const char* fileName) {
    if (gCache.snapshotDepth == 0 || fileName == nullptr ||
        !text::CopyBounded(entry->name, fileName)) {
        entry->name[0] = '\0';
    }
}

// The parsed file for a profile name. The result stays valid until the next call.
OpenedProfile OpenProfile(const char* fileName) {
    if (CachedProfile* asked = AskedInSnapshot(fileName)) {
        asked->lastUse = ++gCache.clock;
        return Opened(*asked);
    }
    char path[kPathCapacity];
    if (!platform::ProfileFilePath(fileName, path, sizeof path))
        return OpenedProfile{nullptr, false};
    CachedProfile* entry = FindCached(path);
    if (entry != nullptr && StillCurrent(*entry)) {
        entry->lastUse = ++gCache.clock;
        NoteAsked(entry, fileName);
        return Opened(*entry);
    }
    if (entry != nullptr)
        Forget(entry);

    char filePath[kPathCapacity];
    ProfileFileStamp stamp;
    ProfileFileState state = platform::LocateProfileFile(path, filePath, sizeof filePath, &stamp);
    if (state == ProfileFileState::System)
        return OpenedProfile{nullptr, true};
    if (state == ProfileFileState::Unreachable)
        return OpenedProfile{nullptr, false};
    if (state == ProfileFileState::Missing)
        return OpenedProfile{&kEmptyProfile, false};

    entry = LeastRecentlyUsed();
    Forget(entry);
    bool parsed = ParseFile(filePath, stamp.size, &entry->parsed);
    bool system = LeftToSystem(parsed, entry->parsed);
    if (!parsed && !system)
        return OpenedProfile{&kEmptyProfile, false};  // an unreadable file gives the defaults
    if (system)
        entry->parsed.Clear();
    entry->used = true;
    entry->system = system;
    entry->lastUse = ++gCache.clock;
    text::CopyBounded(entry->path, path);
    text::CopyBounded(entry->filePath, filePath);
    entry->stamp = stamp;
    entry->checkedInSnapshot = gCache.snapshotDepth > 0 ? gCache.snapshot : 0;
    NoteAsked(entry, fileName);
    return Opened(*entry);
}

DWORD WINAPI ReadString(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size, const char* file) {
    if (buffer == nullptr || size == 0)
        return 0;
    OpenedProfile opened = OpenProfile(file);
    if (opened.system)
        return SystemFunctions().readString(section, key, defaultValue, buffer, size, file);
    return ReadProfileString(opened.parsed, section, key, defaultValue, buffer, size);
}

UINT WINAPI ReadInt(const char* section, const char* key, INT defaultValue, const char* file) {
    OpenedProfile opened = OpenProfile(file);
    if (opened.system)
        return SystemFunctions().readInt(section, key, defaultValue, file);
    return ReadProfileInt(opened.parsed, section, key, defaultValue);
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
    OpenedProfile opened = OpenProfile(fileName);
    return opened.system ? 0 : EntryLine(opened.parsed, section, key);
}

SystemReads SystemFunctions() {
    if (gCache.systemSet)
        return gCache.system;
    return SystemReads{platform::SystemProfileString(), platform::SystemProfileInt()};
}

void SetSystemFunctions(const SystemReads& reads) {
    gCache.system = reads;
    gCache.systemSet = true;
}

platform::ProfileStringFunction ProfileString() {
    return &ReadString;
}
platform::ProfileIntFunction ProfileInt() {
    return &ReadInt;
}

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
