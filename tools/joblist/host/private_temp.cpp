// The folder is made with mkdtemp natively; on Windows a name is tried until CreateDirectory makes
// a new folder, which fails for one that exists, so no other process's folder is ever taken.
// Who owns a folder and how it is removed is the platform's (private_temp_platform.h).
#include "host/private_temp.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host/private_temp_platform.h"
#include "support/ascii.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

constexpr const char* kSettingsFile = "tav.ini";
constexpr const char* kNetworkNamesFile = "NetNames.ini";
constexpr const char* kProfileSubfolder = "panel";
constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kFolderPrefix = "joblist-";
constexpr size_t kFolderNameLength = 14;  // "joblist-" and six characters

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string SystemTemporaryFolder() {
    const char* folder = getenv("TMPDIR");
    std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
#ifdef _WIN32
    // Without TMPDIR the system's own choice: TMP, TEMP, else the user's folder.
    char system[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof system, system);
    if ((folder == nullptr || *folder == '\0') && length > 0 && length < sizeof system)
        path.assign(system, length);
#endif
    // A root ("/", "C:\\") keeps its separator.
    bool driveRoot = path.size() == 3 && path[1] == ':';
    while (path.size() > 1 && !driveRoot && (path.back() == '/' || path.back() == kSeparator)) {
        path.pop_back();
        driveRoot = path.size() == 3 && path[1] == ':';
    }
    return path;
}

#ifdef _WIN32
std::string MakeUniqueFolder(const std::string& parent) {
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(parent.c_str(), sizeof full, full, nullptr);
    std::string base = length > 0 && length < sizeof full ? std::string(full, length) : parent;
    unsigned long seed = GetCurrentProcessId() * 2654435761UL ^ GetTickCount();
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 1103515245UL + 12345UL;
        char name[32];
        std::snprintf(name, sizeof name, "joblist-%06lx", (seed >> 8) & 0xFFFFFFUL);
        std::string path = base + (base.back() == '\\' ? "" : "\\") + name;
        if (CreateDirectoryA(path.c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return "";
    }
    return "";
}
#else
std::string MakeUniqueFolder(const std::string& parent) {
    std::string path = parent + (parent.back() == '/' ? "" : "/") + "joblist-XXXXXX";
    return mkdtemp(path.data()) != nullptr ? path : "";
}
#endif

bool ReadWhole(const std::string& path, std::string& content) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    content = bytes.str();
    return !file.bad();
}

bool WriteWhole(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    file.close();
    return !file.fail();
}

// The profile reader takes the first [DIRECTORIES] section and in it the first TempDir, as the
// system's does: one put in front wins, and every other entry reads as before. A byte-order mark
// stays in front of everything.
std::string WithTempDir(const std::string& settings, const std::string& tempDirectory) {
    bool marked = settings.compare(0, 3, kUtf8ByteOrderMark) == 0;
    std::string ours = "[DIRECTORIES]\r\nTempDir=" + tempDirectory + "\r\n";
    return marked ? kUtf8ByteOrderMark + ours + settings.substr(3) : ours + settings;
}

// The private folders of earlier runs in `parent` whose process is gone, removed; once a process.
void RemoveStaleFolders(const std::string& parent) {
    static bool done = false;
    if (done)
        return;
    done = true;
    DIR* directory = opendir(parent.c_str());
    if (directory == nullptr)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name.size() == kFolderNameLength && name.compare(0, 8, kFolderPrefix) == 0 &&
            IsStaleFolder(parent + kSeparator + name))
            stale.push_back(parent + kSeparator + name);
    }
    closedir(directory);
    for (const std::string& folder : stale)
        RemoveTree(folder);
}

}  // namespace

bool PrivateFolder::Create(std::string& error) {
    // Made absolute: a signal may come while the working directory is another (the load).
    std::string parent = FullPath(SystemTemporaryFolder());
    RemoveStaleFolders(parent);
    path_ = MakeUniqueFolder(parent);
    if (path_.empty()) {
        error = "cannot make a private temporary folder in " + parent + ": " + std::strerror(errno);
        return false;
    }
    WatchFolder(path_);
    if (!WriteWhole(path_ + kSeparator + kOwnerRecordName, OwnerRecord())) {
        error = "cannot write into the private temporary folder " + path_;
        return false;
    }
    return true;
}

PrivateFolder::~PrivateFolder() {
    if (path_.empty())
        return;
    RemoveTree(path_);
    UnwatchFolder(path_);
}

bool PrivateTempDir::Create(const std::string& panelDirectory, const std::string& languageFileName,
                            std::string& error) {
    if (!folder_.Create(error))
        return false;
    const std::string& folder = folder_.Path();
    profileFolder_ = folder + kSeparator + kProfileSubfolder;
    if (!MakeDirectory(profileFolder_)) {
        error = "cannot make the folder " + profileFolder_ + ": " + std::strerror(errno);
        return false;
    }
    // The names the library reads by bare name, found as the profile reader finds them: without
    // regard to the case of letters. Each copy keeps the name it has in the panel directory.
    DIR* panel = opendir(panelDirectory.c_str());
    if (panel == nullptr) {
        error = "cannot read the panel directory " + panelDirectory + ": " + std::strerror(errno);
        return false;
    }
    bool settingsCopied = false;
    while (dirent* entry = readdir(panel)) {
        std::string name = entry->d_name;
        bool settings = EqualsIgnoreCase(name, kSettingsFile);
        if (!settings && !EqualsIgnoreCase(name, kNetworkNamesFile) &&
            !EqualsIgnoreCase(name, languageFileName))
            continue;
        std::string content;
        std::string from = panelDirectory + kSeparator + name;
        struct stat info;
        if (stat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;  // what the reader cannot read as a file it reads as missing here too
        if (!ReadWhole(from, content)) {
            error = "cannot read " + from;
            closedir(panel);
            return false;
        }
        if (settings) {
            content = WithTempDir(content, folder);
            settingsCopied = true;
        }
        if (!WriteWhole(profileFolder_ + kSeparator + name, content)) {
            error = "cannot write a copy of " + from + " into " + profileFolder_;
            closedir(panel);
            return false;
        }
    }
    closedir(panel);
    // Without tav.ini the library reads every setting's default; a file of TempDir alone gives
    // the same but for TempDir.
    if (!settingsCopied &&
        !WriteWhole(profileFolder_ + kSeparator + kSettingsFile, WithTempDir("", folder))) {
        error = "cannot write " + std::string(kSettingsFile) + " into " + profileFolder_;
        return false;
    }
    return true;
}

}  // namespace joblist_tool
