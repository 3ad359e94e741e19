// mkstemp beside the file, fsync, rename over it, and fsync of the folder so that the rename is on
// the disk too.
#include "host/file_rewrite.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace joblist_tool {
namespace {

// The folder part of a path: "a.mpf" gives ".", "/a.mpf" gives "/", "/x/a.mpf" gives "/x".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileRewrite::FileRewrite(const std::string& path) : path_(path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        reason_ = std::strerror(errno);
        return;
    }
    if (S_ISLNK(info.st_mode)) {
        reason_ = "it is a symbolic link; name the file it points to";
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        reason_ = "it is not a regular file";
        return;
    }
    // A file without a write permission is read-only for root too, as an editor treats it.
    if ((info.st_mode & 0222) == 0) {
        reason_ = "it is read-only";
        return;
    }
    if (access(path.c_str(), W_OK) != 0) {
        reason_ = std::string("it is not writable: ") + std::strerror(errno);
        return;
    }
    // Keeps the permission bits with set-id and sticky, and drops the file type, which fchmod does
    // not take.
    mode_ = info.st_mode & 07777;
    ChangeMarkOf(path, before_);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    std::string name = path.substr(path.rfind('/') + 1);
    // It must lie in the same folder because rename cannot cross file systems. "jobs/a.mpf" gives
    // "jobs/.a.mpf.fix-XXXXXX", and mkstemp overwrites the X's in this string, so the member then
    // holds the real name.
    temporaryPath_ = FolderOf(path) + "/." + name + ".fix-XXXXXX";
    temporary_ = mkstemp(temporaryPath_.data());
    if (temporary_ < 0) {
        reason_ = std::string("cannot make a temporary file beside it: ") + std::strerror(errno);
        // No file was made, so Discard must find no name to unlink.
        temporaryPath_.clear();
        return;
    }
    // The owner and group kept where the user may give them (root); else the user's own.
    if (fchmod(temporary_, static_cast<mode_t>(mode_)) != 0 ||
        (fchown(temporary_, info.st_uid, info.st_gid) != 0 && errno != EPERM)) {
        reason_ = std::string("cannot give the temporary file the file's permissions: ") +
                  std::strerror(errno);
        Discard();
    }
}

FileRewrite::~FileRewrite() {
    Discard();
}

// Can run repeatedly: the descriptor and the name are reset once used, so the destructor does
// nothing after a failed step has already cleaned up.
void FileRewrite::Discard() {
    if (temporary_ >= 0)
        close(temporary_);
    temporary_ = -1;
    if (!temporaryPath_.empty())
        unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}

bool FileRewrite::Write(const char* bytes, size_t length) {
    while (length > 0 && temporary_ >= 0) {
        ssize_t written = write(temporary_, bytes, length);
        // A signal came before any byte was written; the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            reason_ = std::string("cannot write the new file: ") + std::strerror(errno);
            return false;
        }
        // write may take fewer bytes than asked: 4096 of 10000 leaves 5904 for the next turn.
        bytes += written;
        length -= size_t(written);
    }
    // False also for a rewrite that never became ready, even when length is 0.
    return temporary_ >= 0;
}

bool FileRewrite::Commit() {
    if (temporary_ < 0)
        return false;
    if (fsync(temporary_) != 0 || close(temporary_) != 0) {
        reason_ = std::string("cannot write the new file: ") + std::strerror(errno);
        temporary_ = -1;
        Discard();
        return false;
    }
    temporary_ = -1;
    ChangeMark now;
    // The mark is compared as late as possible, just before the rename, so that another program's
    // save in the meantime is not overwritten. A file that has since vanished is refused as well.
    if (!ChangeMarkOf(path_, now) || now != before_) {
        reason_ = "it changed while it was fixed; it is left as it is now";
        Discard();
        return false;
    }
    if (rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        reason_ = std::string("cannot put the new file in its place: ") + std::strerror(errno);
        Discard();
        return false;
    }
    // The temporary name no longer exists after the rename; clearing it keeps the destructor from
    // unlinking anything.
    temporaryPath_.clear();
    int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY);
    // The new file is already in place here, so a folder that cannot be opened or flushed does not
    // turn the result into a failure.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

}  // namespace joblist_tool
