// inotify on the folders; a change counts when the event names a watched file.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "host/file_watch.h"
#include "support/ascii.h"

namespace joblist_tool {
namespace {

// Turns the given paths into inotify watches on their folders, all read through one descriptor.
// The constructor files each path under its folder's watch descriptor with the name in lower case,
// and Wait matches the descriptor and name of each event against that table. Watching begins in
// the constructor, so changes made before Wait is called are queued for it.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                              IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

struct Watched {
    std::string name;  // as the folder lists it, case folded
    std::string path;  // as given
};

}  // namespace

struct FileWatch::State {
    int inotify = -1;
    std::map<int, std::vector<Watched>> folders;  // by watch descriptor
};

FileWatch::FileWatch(const std::vector<std::string>& paths) : state_(new State) {
    state_->inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (state_->inotify < 0) {
        reason_ = std::string("cannot watch files: ") + std::strerror(errno);
        return;
    }
    std::map<std::string, int> descriptors;
    for (const std::string& path : paths) {
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        // For "/tav.ini" the slash is at 0 and the part before it is empty, which means the root.
        if (folder.empty())
            folder = "/";
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        auto known = descriptors.find(folder);
        if (known == descriptors.end()) {
            int watch = inotify_add_watch(state_->inotify, folder.c_str(), kChanges);
            if (watch < 0) {
                reason_ += (reason_.empty() ? "cannot watch " : "; cannot watch ") + folder + ": " +
                           std::strerror(errno);
                continue;
            }
            known = descriptors.emplace(folder, watch).first;
        }
        // Two spellings of one folder, such as "a" and "./a", get the same watch descriptor from
        // inotify, so their files gather in one entry.
        state_->folders[known->second].push_back(Watched{ToLowerAscii(name), path});
    }
}

FileWatch::~FileWatch() {
    if (state_->inotify >= 0)
        close(state_->inotify);
}

bool FileWatch::Ready() const {
    // The descriptor can be open although each folder was refused; then there is nothing to wait
    // for.
    return state_->inotify >= 0 && !state_->folders.empty();
}

std::vector<std::string> FileWatch::Wait() {
    std::vector<std::string> changed;
    if (!Ready())
        return changed;
    // Until a watched name changed, then until the folders are quiet.
    for (;;) {
        pollfd ready{state_->inotify, POLLIN, 0};
        // Any event in a watched folder restarts the pause, even one for another name: a change at
        // 0 ms and an event at 100 ms return at 250 ms.
        int timeout = changed.empty() ? -1 : kQuietMilliseconds;
        int polled = poll(&ready, 1, timeout);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0) {
            reason_ = std::string("the watch broke: ") + std::strerror(errno);
            // Changes gathered so far are dropped, because an empty result is what tells the
            // caller that the watch broke.
            return {};
        }
        if (polled == 0)
            return changed;
        alignas(inotify_event) char events[16 * 1024];
        ssize_t got = read(state_->inotify, events, sizeof events);
        for (ssize_t at = 0; got > 0 && at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Records vary in size: len counts the name with its padding, so 16 bytes of header
            // and a len of 16 advance by 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events lost, or a folder itself gone or moved: every file of it may have changed.
            bool lost = (event->mask & IN_Q_OVERFLOW) != 0;
            bool all = lost || (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
            std::string name = event->len > 0 ? ToLowerAscii(event->name) : "";
            for (const auto& [watch, files] : state_->folders) {
                // An overflow event carries no folder's descriptor, so it is applied to all
                // folders.
                if (!lost && watch != event->wd)
                    continue;
                for (const Watched& watched : files) {
                    bool hit = all || (event->len > 0 && watched.name == name);
                    if (hit &&
                        std::find(changed.begin(), changed.end(), watched.path) == changed.end())
                        changed.push_back(watched.path);
                }
            }
        }
    }
}

}  // namespace joblist_tool
