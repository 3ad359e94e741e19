// What the platform tells about a file: its kind, and what makes it the same file whatever path
// names it (the volume and the file's index on it), its size and the time of its last write.
#pragma once

#include <cstdint>

namespace platform {

enum class FileKind {
    Missing,    // nothing of that name
    Regular,    // a file of bytes
    Directory,  // a folder
    Other       // a pipe, FIFO, device or socket, or a link where links are not followed
};

// Whose a file is, as far as trusting what it holds goes (platform::QueryOpenFileOwner).
enum class FileOwner {
    Caller,        // the calling user's, and nobody else may write it
    CallerShared,  // the calling user's, but its group or others may write it (natively)
    OtherUser      // another user's
};

struct FileInfo {
    FileKind kind = FileKind::Missing;
    uint64_t volume = 0;   // device natively, volume serial number on Win32
    uint64_t index = 0;    // inode natively, file index on Win32
    int64_t size = 0;      // bytes
    int64_t modified = 0;  // nanoseconds natively, 100-nanosecond ticks on Win32
};

// How an exclusive open (platform::OpenFileExclusive) went.
enum class ExclusiveOpen {
    Opened,
    Exists,    // creating: the name is taken
    Missing,   // opening: no file of that name (or it went while it was being locked)
    Busy,      // another open of the file holds it
    NotAFile,  // a link, folder, FIFO or device, or a file with more than this one name
    // Opening: held as Opened, but not the calling user's alone (its owner is not
    // FileOwner::Caller), or the calling user may not write it: whatever it holds is not ours.
    Untrusted,
    Denied,  // opening: the calling user may not open the file at all
    Failed
};

// True when both name an existing file and it is one and the same, however it was spelt.
inline bool SameFile(const FileInfo& a, const FileInfo& b) {
    return a.kind != FileKind::Missing && b.kind != FileKind::Missing && a.volume == b.volume &&
           a.index == b.index;
}

}  // namespace platform
