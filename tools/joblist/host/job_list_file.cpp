#include "host/job_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace joblist_tool {
namespace {

#ifdef _WIN32
// Windows has no FIFOs to block on, and handles are not inherited unless asked for.
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
#else
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
#endif

const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a job list file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a job list file";
#ifdef S_ISSOCK
    if (S_ISSOCK(mode))
        return "is a socket, not a job list file";
#endif
    return "is not a regular file";
}

}  // namespace

int OpenJobListFile(const std::string& path, std::string& reason) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = FileKind(info.st_mode);
        return -1;
    }
    int descriptor = open(path.c_str(), kOpenFlags);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    // It may have been replaced between the two looks.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = FileKind(info.st_mode);
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Asked without opening it: the library's session and the recorded one are the only reads of a
// job list.
bool CheckJobListFile(const std::string& path, std::string& reason) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = FileKind(info.st_mode);
        return false;
    }
    if (access(path.c_str(), R_OK) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace joblist_tool
