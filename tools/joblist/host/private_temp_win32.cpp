// The Windows side of the private folders. A process is told by its id and its creation time; a
// folder is the user's when its owner is the user of the process's token. Ctrl-C, Ctrl-Break and
// the console's closing reach the handler of SetConsoleCtrlHandler on a thread of its own: it
// removes the folders and leaves the rest to the system's own handling, which ends the run as it
// always did (STATUS_CONTROL_C_EXIT). What the run holds open at that moment cannot be deleted;
// the next run removes that folder, its process being gone.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/private_temp_platform.h"

namespace joblist_tool {
namespace {

constexpr int kRemovalDepth = 4;

unsigned long long CreationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// A process runs no more: its id names none, it ended, or it was made at another time.
bool ProcessGone(DWORD id, unsigned long long created) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    unsigned long long now = CreationTime(process);
    bool gone = (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE) ||
                (now != 0 && created != 0 && now != created);
    CloseHandle(process);
    return gone;
}

bool OwnedByUser(const std::string& path) {
    DWORD needed = 0;
    GetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    std::vector<char> descriptor(needed);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), needed,
                          &needed) ||
        !GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || owner == nullptr)
        return false;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size != 0 ? size : 1);
    bool same = size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
                EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    CloseHandle(token);
    return same;
}

bool IsPlainFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Removes what the folder holds but the owner record when `keepRecord`; false when something
// stays (a file held open).
bool RemoveContents(const std::string& folder, int depth, bool keepRecord) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool all = true;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == ".." || (keepRecord && name == kOwnerRecordName))
            continue;
        std::string path = folder + "\\" + name;
        DWORD attributes = found.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A junction or a folder link is removed itself, never entered.
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && depth > 0)
                RemoveContents(path, depth - 1, false);
            all = RemoveDirectoryA(path.c_str()) != FALSE && all;
        } else {
            if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
                SetFileAttributesA(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
            all = DeleteFileA(path.c_str()) != FALSE && all;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return all;
}

// The folders watched, kept for the life of the process: the handler may run while it ends.
struct Watched {
    CRITICAL_SECTION lock;
    std::vector<std::string> folders;
    Watched() { InitializeCriticalSection(&lock); }
};

Watched& TheWatched() {
    static Watched* watched = new Watched;
    return *watched;
}

BOOL WINAPI RemoveOnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
        event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    Watched& watched = TheWatched();
    EnterCriticalSection(&watched.lock);
    for (const std::string& folder : watched.folders)
        RemoveTree(folder);
    LeaveCriticalSection(&watched.lock);
    return FALSE;
}

}  // namespace

std::string OwnerRecord() {
    return std::to_string(GetCurrentProcessId()) + " " +
           std::to_string(CreationTime(GetCurrentProcess())) + "\n";
}

bool IsStaleFolder(const std::string& folder) {
    if (!IsPlainFolder(folder) || !OwnedByUser(folder))
        return false;
    std::string path = folder + "\\" + kOwnerRecordName;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !OwnedByUser(path))
        return false;
    std::FILE* record = std::fopen(path.c_str(), "rb");
    if (record == nullptr)
        return false;
    unsigned long id = 0;
    unsigned long long created = 0;
    bool read = std::fscanf(record, "%lu %llu", &id, &created) == 2;
    std::fclose(record);
    return read && id != 0 && ProcessGone(static_cast<DWORD>(id), created);
}

// The owner record goes last, once nothing else is left: a folder that keeps a file the run
// holds open keeps its record, by which the next run removes it.
void RemoveTree(const std::string& folder) {
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        if (!RemoveContents(folder, kRemovalDepth, true))
            return;
        DeleteFileA((folder + "\\" + kOwnerRecordName).c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

void WatchFolder(const std::string& folder) {
    Watched& watched = TheWatched();
    EnterCriticalSection(&watched.lock);
    static bool installed = false;
    if (!installed)
        installed = SetConsoleCtrlHandler(RemoveOnConsoleEvent, TRUE) != FALSE;
    watched.folders.push_back(folder);
    LeaveCriticalSection(&watched.lock);
}

void UnwatchFolder(const std::string& folder) {
    Watched& watched = TheWatched();
    EnterCriticalSection(&watched.lock);
    for (auto it = watched.folders.begin(); it != watched.folders.end(); ++it) {
        if (*it == folder) {
            watched.folders.erase(it);
            break;
        }
    }
    LeaveCriticalSection(&watched.lock);
}

}  // namespace joblist_tool
