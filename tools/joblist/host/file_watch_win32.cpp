// ReadDirectoryChangesW on each folder, overlapped, so that one wait covers them all.
#include <windows.h>

#include <algorithm>

#include "host/file_watch.h"
#include "support/ascii.h"

namespace joblist_tool {
namespace {

// Keeps one overlapped directory read pending per folder, each with its own event, and maps the
// finished reads back to the paths given. The constructor opens the folders and arms their reads;
// Wait sleeps on all the events, takes the names out of the buffer of the folder that woke it, and
// arms that folder again. A read reports once, so without the new Arm the folder would fall
// silent.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                           FILE_NOTIFY_CHANGE_CREATION;

struct Watched {
    std::string name;  // case folded
    std::string path;  // as given
};

// A watched folder owns its handle and its event; it is held by pointer, since a pending read
// writes into its buffer and overlapped block.
struct Folder {
    // Declaring the copy constructor, even as deleted, removes the implicit default one, which
    // make_unique needs.
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (handle != INVALID_HANDLE_VALUE) {
            CancelIo(handle);
            CloseHandle(handle);
        }
        if (overlapped.hEvent != nullptr)
            CloseHandle(overlapped.hEvent);
    }

    std::string path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    // ReadDirectoryChangesW requires a buffer aligned to DWORD.
    alignas(DWORD) char buffer[16 * 1024];
    std::vector<Watched> files;
};

// The first call measures and the second fills. The length is passed because the names in the
// notifications have no terminating nul. A failed conversion gives an empty string.
std::string Narrow(const WCHAR* text, size_t length) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                   nullptr);
    std::string narrow(size_t(std::max(size, 0)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &narrow[0], size, nullptr,
                            nullptr);
    return narrow;
}

// Starts the next read, without subfolders. The buffer is overwritten by it, so the entries of the
// last read must be used up first.
bool Arm(Folder& folder) {
    ResetEvent(folder.overlapped.hEvent);
    return ReadDirectoryChangesW(folder.handle, folder.buffer, sizeof folder.buffer, FALSE,
                                 kChanges, nullptr, &folder.overlapped, nullptr) != FALSE;
}

// Keeps the order in which paths were first seen; the steps of one save often name the same file
// several times.
void Note(std::vector<std::string>& changed, const std::string& path) {
    if (std::find(changed.begin(), changed.end(), path) == changed.end())
        changed.push_back(path);
}

}  // namespace

struct FileWatch::State {
    std::vector<std::unique_ptr<Folder>> folders;
};

FileWatch::FileWatch(const std::vector<std::string>& paths) : state_(new State) {
    for (const std::string& path : paths) {
        size_t slash = path.find_last_of("/\\");
        // A root keeps its separator ("C:\\", "\\"); another folder is named without one.
        bool root = slash == 0 || (slash == 2 && path[1] == ':');
        // "C:\\tav.ini" has its separator at 2 after a colon and gives the folder "C:\\", since
        // "C:" alone would mean the current folder of that drive. "panel\\tav.ini" gives "panel".
        std::string folderPath = slash == std::string::npos ? "."
                                 : root                     ? path.substr(0, slash + 1)
                                                            : path.substr(0, slash);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        auto found = std::find_if(state_->folders.begin(), state_->folders.end(),
                                  [&](const auto& folder) { return folder->path == folderPath; });
        if (found == state_->folders.end()) {
            auto folder = std::make_unique<Folder>();
            folder->path = folderPath;
            // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a directory, and
            // FILE_FLAG_OVERLAPPED lets the read return at once. Sharing all access leaves other
            // programs free to work with the folder.
            folder->handle = CreateFileA(
                folderPath.c_str(), FILE_LIST_DIRECTORY,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
            // Manual reset: the event stays signalled until Arm resets it.
            folder->overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            if (folder->handle == INVALID_HANDLE_VALUE || folder->overlapped.hEvent == nullptr ||
                !Arm(*folder)) {
                reason_ += (reason_.empty() ? "cannot watch " : "; cannot watch ") + folderPath +
                           " (error " + std::to_string(GetLastError()) + ")";
                continue;
            }
            state_->folders.push_back(std::move(folder));
            // push_back may move the vector's storage, so the iterator is taken anew.
            found = state_->folders.end() - 1;
        }
        (*found)->files.push_back(Watched{ToLowerAscii(name), path});
    }
    // One wait takes the events of all folders, and it takes at most MAXIMUM_WAIT_OBJECTS.
    if (state_->folders.size() > MAXIMUM_WAIT_OBJECTS) {
        reason_ = "cannot watch the files of more than " + std::to_string(MAXIMUM_WAIT_OBJECTS) +
                  " folders at once";
        // Without folders Ready() is false and Wait returns at once.
        state_->folders.clear();
    }
}

FileWatch::~FileWatch() = default;

bool FileWatch::Ready() const {
    // A folder enters the list only once its handle, event and first read are all in place.
    return !state_->folders.empty();
}

std::vector<std::string> FileWatch::Wait() {
    std::vector<std::string> changed;
    std::vector<HANDLE> events;
    // The events stand in the order of the folders, so the index that the wait returns also picks
    // the folder.
    for (const auto& folder : state_->folders)
        events.push_back(folder->overlapped.hEvent);
    if (events.empty())
        return changed;
    // Until a watched name changed, then until the folders are quiet.
    for (;;) {
        DWORD timeout = changed.empty() ? INFINITE : DWORD(kQuietMilliseconds);
        DWORD woken = WaitForMultipleObjects(DWORD(events.size()), events.data(), FALSE, timeout);
        if (woken == WAIT_TIMEOUT)
            return changed;
        // WAIT_FAILED is the largest DWORD and so lands here too.
        if (woken >= WAIT_OBJECT_0 + events.size()) {
            reason_ = "the watch broke (error " + std::to_string(GetLastError()) + ")";
            return {};
        }
        // When several events are signalled the lowest index is returned; the others stay
        // signalled and are taken on the next turns.
        Folder& folder = *state_->folders[woken - WAIT_OBJECT_0];
        DWORD got = 0;
        // The event has already told that the read is done, so there is no need to wait here. A
        // failed result is treated like an overflow.
        if (!GetOverlappedResult(folder.handle, &folder.overlapped, &got, FALSE))
            got = 0;
        if (got == 0) {
            // The system's buffer ran over: every file of the folder may have changed.
            for (const Watched& watched : folder.files)
                Note(changed, watched.path);
        }
        for (DWORD at = 0; got > 0;) {
            const auto* entry =
                reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder.buffer + at);
            // FileNameLength counts bytes, and a WCHAR has two: 14 bytes are the 7 characters of
            // "tav.ini".
            std::string name = ToLowerAscii(Narrow(entry->FileName, entry->FileNameLength / 2));
            for (const Watched& watched : folder.files) {
                if (watched.name == name)
                    Note(changed, watched.path);
            }
            if (entry->NextEntryOffset == 0)
                break;
            // The offset counts from the current entry, not from the start of the buffer.
            at += entry->NextEntryOffset;
        }
        // Changes made between two reads are held by the system for this handle and come with the
        // next one.
        if (!Arm(folder)) {
            reason_ = "the watch broke (error " + std::to_string(GetLastError()) + ")";
            return {};
        }
    }
}

}  // namespace joblist_tool
