// Native side of the file operations that make a merge durable, exclusive and safe from links and
// other users: sync of a file and of its folder, the kind, identity and owner of a file, opens
// that refuse a link or hold a lock, a second stream of an open file, rename, and closing without
// flushing.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "common/text.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"

namespace platform {
namespace {

// Turns a caller's path into its native form in a stack buffer, then works on it through
// descriptors and stat calls. The two opening functions check the descriptor they got rather than
// the name, and wrap it in a stdio stream only once it has passed; until then they must close it
// themselves. OpenFileExclusive adds a flock, which lasts as long as the open file does.
constexpr size_t kNativePathCapacity = 4096;

bool NativeForm(const char* path, char (&native)[kNativePathCapacity]) {
    if (!text::FitsField(path, sizeof native))
        return false;
    ToNativePath(path, native, sizeof native);
    return true;
}

void Describe(const struct stat& status, FileInfo* info) {
    if (S_ISREG(status.st_mode))
        info->kind = FileKind::Regular;
    else if (S_ISDIR(status.st_mode))
        info->kind = FileKind::Directory;
    else
        info->kind = FileKind::Other;
    info->volume = uint64_t(status.st_dev);
    info->index = uint64_t(status.st_ino);
    info->size = int64_t(status.st_size);
    // One count of nanoseconds: 2 s and 5 ns give 2000000005.
    info->modified = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

FileOwner OwnerOf(const struct stat& status) {
    if (status.st_uid != geteuid())
        return FileOwner::OtherUser;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? FileOwner::CallerShared
                                                       : FileOwner::Caller;
}

}  // namespace

bool RenameFile(const char* from, const char* to) {
    char nativeFrom[kNativePathCapacity];
    char nativeTo[kNativePathCapacity];
    if (!NativeForm(from, nativeFrom) || !NativeForm(to, nativeTo))
        return false;
    struct stat status;
    // rename would silently replace an existing target, so a taken name is refused first. lstat
    // also sees a link that points at nothing.
    if (lstat(nativeTo, &status) == 0)
        return false;
    return rename(nativeFrom, nativeTo) == 0;
}

bool SyncFile(std::FILE* file) {
    return fdatasync(fileno(file)) == 0;
}

bool SyncDirectoryOf(const char* path) {
    char native[kNativePathCapacity];
    if (!NativeForm(path, native))
        return false;
    // Cuts the path down to its folder: "a.txt" gives ".", "/a.txt" gives "/", and "/tmp/a.txt"
    // gives "/tmp".
    char* slash = strrchr(native, '/');
    if (slash == nullptr)
        text::CopyBounded(native, ".");
    else if (slash == native)
        native[1] = '\0';
    else
        *slash = '\0';
    int folder = open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    bool synced = fsync(folder) == 0;
    // close comes first in the condition so that the descriptor is released even when fsync
    // failed.
    return close(folder) == 0 && synced;
}

bool QueryOpenFile(std::FILE* file, FileInfo* info) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return false;
    Describe(status, info);
    return true;
}

bool QueryPath(const char* path, FileInfo* info, bool followLink) {
    *info = FileInfo{};
    char native[kNativePathCapacity];
    if (!NativeForm(path, native))
        return false;
    struct stat status;
    // A name that does not exist is an answer, not a failure: info keeps the blank value set above
    // and the result is true.
    if ((followLink ? stat(native, &status) : lstat(native, &status)) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    Describe(status, info);
    return true;
}

bool QueryOpenFileOwner(std::FILE* file, FileOwner* owner) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return false;
    *owner = OwnerOf(status);
    return true;
}

bool QueryPathOwner(const char* path, FileOwner* owner) {
    char native[kNativePathCapacity];
    struct stat status;
    if (!NativeForm(path, native) || lstat(native, &status) != 0)
        return false;
    *owner = OwnerOf(status);
    return true;
}

// O_NONBLOCK only so that a FIFO at the name cannot block the open; it is cleared again.
std::FILE* OpenFileUnlinked(const char* path) {
    char native[kNativePathCapacity];
    if (!NativeForm(path, native))
        return nullptr;
    int fd = open(native, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    std::FILE* file = nullptr;
    // The type is asked of the open descriptor, so giving the name to another file after the open
    // cannot change the answer.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "rb");
    if (file == nullptr)
        close(fd);
    return file;
}

namespace {

// ELOOP is how O_NOFOLLOW reports a link, and EISDIR comes from opening a folder for writing.
// EEXIST means a taken name only when creating.
ExclusiveOpen OpenError(int error, bool create) {
    switch (error) {
        case EEXIST:
            return create ? ExclusiveOpen::Exists : ExclusiveOpen::Failed;
        case ENOENT:
        case ENOTDIR:
            return ExclusiveOpen::Missing;
        case ELOOP:
        case EISDIR:
        case ENXIO:
            return ExclusiveOpen::NotAFile;
        default:
            return ExclusiveOpen::Failed;
    }
}

// The lock belongs to the open file, so a name that was removed, or given to another file,
// between the open and the lock holds nothing any more: the caller tries again.
ExclusiveOpen LockOpenFile(int fd, const char* native, struct stat& opened) {
    if (fstat(fd, &opened) != 0)
        return ExclusiveOpen::Failed;
    if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1)
        return ExclusiveOpen::NotAFile;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? ExclusiveOpen::Busy : ExclusiveOpen::Failed;
    struct stat named;
    if (lstat(native, &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return ExclusiveOpen::Missing;
    return fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? ExclusiveOpen::Opened
                                                                     : ExclusiveOpen::Failed;
}

}  // namespace

ExclusiveOpen OpenFileExclusive(const char* path, bool create, std::FILE** file) {
    *file = nullptr;
    char native[kNativePathCapacity];
    if (!NativeForm(path, native))
        return ExclusiveOpen::Failed;
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    int fd = open(native, O_RDWR | flags, 0644);
    bool writable = fd >= 0;
    // Another user's file may still be read, which is enough to lock it and to tell whether a
    // merge of its owner holds it.
    if (fd < 0 && errno == EACCES && !create)
        fd = open(native, O_RDONLY | flags);
    if (fd < 0)
        return errno == EACCES && !create ? ExclusiveOpen::Denied : OpenError(errno, create);
    struct stat opened;
    ExclusiveOpen outcome = LockOpenFile(fd, native, opened);
    // A folder's default permissions may let the group write a new file: nobody but its maker may.
    if (outcome == ExclusiveOpen::Opened && create && OwnerOf(opened) == FileOwner::CallerShared &&
        fchmod(fd, opened.st_mode & 0644) != 0)
        outcome = ExclusiveOpen::Failed;
    if (outcome == ExclusiveOpen::Opened && !create &&
        (!writable || OwnerOf(opened) != FileOwner::Caller))
        outcome = ExclusiveOpen::Untrusted;
    bool held = outcome == ExclusiveOpen::Opened || outcome == ExclusiveOpen::Untrusted;
    if (held)
        *file = fdopen(fd, writable ? "r+b" : "rb");
    if (*file == nullptr) {
        close(fd);
        return held ? ExclusiveOpen::Failed : outcome;
    }
    return outcome;
}

std::FILE* DuplicateFile(std::FILE* file) {
    int fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    std::FILE* copy = fdopen(fd, "r+b");
    if (copy == nullptr)
        close(fd);
    return copy;
}

void SleepMilliseconds(unsigned milliseconds) {
    // 2500 ms becomes 2 s and 500000000 ns.
    timespec pause = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    // A signal ends nanosleep early and leaves the remaining time in pause, so the loop sleeps
    // only the rest.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void AbandonFile(std::FILE* file) {
    // Must come before fclose, which would otherwise write out the buffered data.
    __fpurge(file);
    fclose(file);
}

}  // namespace platform
