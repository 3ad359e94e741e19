// Native side of the file operations that make a merge durable and tell files apart: sync of a
// file and of its folder, the kind and identity of a file, rename, and closing without flushing.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"

namespace platform {
namespace {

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
    info->modified = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

}  // namespace

bool RenameFile(const char* from, const char* to) {
    char nativeFrom[kNativePathCapacity];
    char nativeTo[kNativePathCapacity];
    if (!NativeForm(from, nativeFrom) || !NativeForm(to, nativeTo))
        return false;
    struct stat status;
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
    return close(folder) == 0 && synced;
}

bool QueryOpenFile(std::FILE* file, FileInfo* info) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return false;
    Describe(status, info);
    return true;
}

bool QueryPath(const char* path, FileInfo* info) {
    *info = FileInfo{};
    char native[kNativePathCapacity];
    if (!NativeForm(path, native))
        return false;
    struct stat status;
    if (stat(native, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    Describe(status, info);
    return true;
}

void AbandonFile(std::FILE* file) {
    __fpurge(file);
    fclose(file);
}

}  // namespace platform
