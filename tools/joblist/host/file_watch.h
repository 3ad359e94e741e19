// Tells when files change, for check --watch: the folders they lie in are watched, since an editor
// saves by writing a new file and renaming it over the old one, which a watch of the file itself
// would lose. Natively inotify, on Windows ReadDirectoryChangesW.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace joblist_tool {

class FileWatch {
  public:
    // Watches the folder of each path for changes of that name (case ignored). A folder that
    // cannot be watched is passed over and named in Reason(); Ready() is false when none can.
    explicit FileWatch(const std::vector<std::string>& paths);
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    ~FileWatch();

    bool Ready() const;
    const std::string& Reason() const { return reason_; }
    // Blocks until one of the files is written, made, removed or renamed, then until its folder
    // has been quiet for a moment, so that the steps of one save count once. The paths that
    // changed, as given; empty (with Reason()) when the watch broke.
    std::vector<std::string> Wait();

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::string reason_;
};

// The pause after a change within which further changes count with it.
constexpr int kQuietMilliseconds = 150;

}  // namespace joblist_tool
