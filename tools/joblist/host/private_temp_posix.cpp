// The native side of the private folders. A process is told by its number, its start time
// (/proc/PID/stat), the boot and its pid namespace, so that a process that took the number of a
// dead one is not mistaken for it. The removal uses only calls that a signal handler may make
// (openat, getdents64, unlinkat), on folder paths kept in fixed slots, so that the handlers of
// SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the folders themselves and then end the run with the
// signal's default action.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/private_temp_platform.h"

namespace joblist_tool {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// Our folders hold files and one level of folders (the profile copies, the provider's folder).
constexpr int kRemovalDepth = 4;
constexpr size_t kSlots = 16;
constexpr size_t kSlotSize = 4096;

char gFolders[kSlots][kSlotSize];
volatile sig_atomic_t gWatched[kSlots];

struct DirectoryEntry {  // the record of getdents64
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Removes everything in the open folder but, when `keepRecord`, the owner record; a link is
// unlinked, never followed. Passes are repeated until one removes nothing, since a listing may
// skip entries while they are removed. False when something other than the record stays.
bool RemoveContents(int folder, int depth, bool keepRecord) {
    bool left = false;
    for (bool removed = true; removed;) {
        removed = false;
        left = false;
        if (lseek(folder, 0, SEEK_SET) < 0)
            return false;
        alignas(8) char entries[4096];
        for (;;) {
            long got = syscall(SYS_getdents64, folder, entries, sizeof entries);
            if (got <= 0)
                break;
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const DirectoryEntry*>(entries + at);
                at += entry->length;
                const char* name = entry->name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
                    (keepRecord && std::strcmp(name, kOwnerRecordName) == 0))
                    continue;
                if (unlinkat(folder, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                int child =
                    errno == EISDIR && depth > 0
                        ? openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                        : -1;
                if (child >= 0) {
                    RemoveContents(child, depth - 1, false);
                    close(child);
                }
                if (unlinkat(folder, name, AT_REMOVEDIR) == 0)
                    removed = true;
                else
                    left = true;
            }
        }
    }
    return !left;
}

// The owner record goes last, once nothing else is left, so that a folder that keeps something
// keeps its record too, by which the next run removes it.
void RemoveTreeAt(const char* path) {
    int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    bool emptied = RemoveContents(folder, kRemovalDepth, true);
    if (emptied)
        unlinkat(folder, kOwnerRecordName, 0);
    close(folder);
    if (emptied)
        rmdir(path);
}

void RemoveOnSignal(int signal) {
    int saved = errno;
    for (size_t i = 0; i < kSlots; ++i) {
        if (gWatched[i])
            RemoveTreeAt(gFolders[i]);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    errno = saved;
    // Blocked while the handler runs: the default action ends the run when it returns.
    raise(signal);
}

void InstallHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : kSignals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;  // nohup and its kind asked for the signal to be ignored
        struct sigaction action {};
        action.sa_handler = RemoveOnSignal;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

// The slots change with the signals blocked, so that a handler sees each slot whole.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : kSignals)
            sigaddset(&blocked, signal);
        sigprocmask(SIG_BLOCK, &blocked, &before_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

std::string FirstLine(const char* path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The start time of a process in clock ticks since the boot: field 22 of /proc/PID/stat, counted
// after the command name in parentheses, which may hold blanks and parentheses itself.
std::string StartTime(const std::string& pid) {
    std::string stat = FirstLine(("/proc/" + pid + "/stat").c_str());
    size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return "";
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22)
            return field;
    }
    return "";
}

std::string PidNamespace() {
    char target[256];
    ssize_t length = readlink("/proc/self/ns/pid", target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : "";
}

std::string OrDash(const std::string& text) {
    return text.empty() || text.find(' ') != std::string::npos ? "-" : text;
}

}  // namespace

std::string OwnerRecord() {
    std::string pid = std::to_string(getpid());
    return pid + " " + OrDash(StartTime(pid)) + " " +
           OrDash(FirstLine("/proc/sys/kernel/random/boot_id")) + " " + OrDash(PidNamespace()) +
           "\n";
}

bool IsStaleFolder(const std::string& folder) {
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    std::string path = folder + "/" + kOwnerRecordName;
    int record = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (record < 0)
        return false;  // none yet, or none at all: whose it is cannot be told
    char text[512];
    ssize_t length = -1;
    if (fstat(record, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
        length = read(record, text, sizeof text - 1);
    close(record);
    if (length <= 0)
        return false;
    std::istringstream fields(std::string(text, size_t(length)));
    std::string pid, start, boot, space;
    if (!(fields >> pid >> start >> boot >> space) || pid.empty() || pid.size() > 9 ||
        pid.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::string bootNow = OrDash(FirstLine("/proc/sys/kernel/random/boot_id"));
    if (boot != "-" && bootNow != "-" && boot != bootNow)
        return true;  // made before the last boot: no process of then runs
    if (space != OrDash(PidNamespace()))
        return false;  // the number means another process in another namespace
    if (kill(static_cast<pid_t>(std::stoll(pid)), 0) != 0 && errno == ESRCH)
        return true;
    std::string startNow = StartTime(pid);
    return start != "-" && !startNow.empty() && startNow != start;
}

void RemoveTree(const std::string& folder) {
    RemoveTreeAt(folder.c_str());
}

void WatchFolder(const std::string& folder) {
    if (folder.size() >= kSlotSize)
        return;
    SignalsBlocked blocked;
    InstallHandlers();
    for (size_t i = 0; i < kSlots; ++i) {
        if (!gWatched[i]) {
            std::memcpy(gFolders[i], folder.c_str(), folder.size() + 1);
            gWatched[i] = 1;
            return;
        }
    }
}

void UnwatchFolder(const std::string& folder) {
    SignalsBlocked blocked;
    for (size_t i = 0; i < kSlots; ++i) {
        if (gWatched[i] && folder == gFolders[i]) {
            gWatched[i] = 0;
            return;
        }
    }
}

}  // namespace joblist_tool
