// The start-up folder: <private folder>/start is the working directory of every start-up, and
// <private folder>/opdesk holds what "..\opdesk\kelp32.dll" names from there. Natively a link to
// the named provider (the file's own name does not matter); on Windows a copy, since making links
// needs a privilege there.
#include "host/startup_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/private_temp.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

#ifdef _WIN32
constexpr const char* kProviderPath = "\\opdesk\\kelp32.dll";
constexpr const char* kStartPath = "\\start";
constexpr const char* kProviderFolder = "\\opdesk";
#else
constexpr const char* kProviderPath = "/opdesk/kelp32.so";
constexpr const char* kStartPath = "/start";
constexpr const char* kProviderFolder = "/opdesk";
#endif

std::string gProvider;  // absolute; empty: none
int gDepth = 0;         // the InStartupFolder alive, nested

PrivateFolder& TheProcessFolder() {
    static PrivateFolder folder;
    return folder;
}

std::string SystemError() {
#ifdef _WIN32
    return "error " + std::to_string(GetLastError());
#else
    return std::strerror(errno);
#endif
}

// The start folder, and beside it the provider, made once.
std::string StartFolder(std::string& error) {
    static std::string start;
    static std::string failure;
    if (!start.empty() || !failure.empty()) {
        error = failure;
        return start;
    }
    std::string folder = ProcessFolder(failure);
    if (folder.empty()) {
        error = failure;
        return "";
    }
    if (!MakeDirectory(folder + kStartPath)) {
        failure = "cannot make " + folder + kStartPath + ": " + SystemError();
    } else if (!gProvider.empty()) {
        std::string link = folder + kProviderPath;
#ifdef _WIN32
        bool made = MakeDirectory(folder + kProviderFolder) &&
                    CopyFileA(gProvider.c_str(), link.c_str(), TRUE) != FALSE;
#else
        bool made = MakeDirectory(folder + kProviderFolder) &&
                    symlink(gProvider.c_str(), link.c_str()) == 0;
#endif
        if (!made)
            failure =
                "cannot offer the provider " + gProvider + " at " + link + ": " + SystemError();
    }
    if (failure.empty())
        start = folder + kStartPath;
    error = failure;
    return start;
}

#ifdef _WIN32
std::string gSavedFolder;
#else
int gSavedFolder = -1;
#endif

bool Enter(const std::string& start, std::string& error) {
#ifdef _WIN32
    char here[MAX_PATH * 4];
    DWORD length = GetCurrentDirectoryA(sizeof here, here);
    if (length == 0 || length >= sizeof here || !SetCurrentDirectoryA(start.c_str())) {
        error = "cannot enter the start-up folder " + start + ": " + SystemError();
        return false;
    }
    gSavedFolder.assign(here, length);
#else
    gSavedFolder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (gSavedFolder < 0 || chdir(start.c_str()) != 0) {
        error = "cannot enter the start-up folder " + start + ": " + SystemError();
        if (gSavedFolder >= 0)
            close(gSavedFolder);
        gSavedFolder = -1;
        return false;
    }
#endif
    return true;
}

void Leave() {
#ifdef _WIN32
    SetCurrentDirectoryA(gSavedFolder.c_str());
#else
    if (fchdir(gSavedFolder) != 0)
        std::fprintf(stderr, "joblist: error: cannot return to the working directory: %s\n",
                     std::strerror(errno));
    close(gSavedFolder);
    gSavedFolder = -1;
#endif
}

}  // namespace

bool ChooseProvider(const std::string& provider, std::string& error) {
    if (provider.empty()) {
        gProvider.clear();
        return true;
    }
    if (KindOf(AbsolutePath(provider)) != EntryKind::kFile) {
        error = "the profile provider " + provider + " is not a file that can be read";
        return false;
    }
    gProvider = FullPath(provider);
    return true;
}

std::string ProcessFolder(std::string& error) {
    PrivateFolder& folder = TheProcessFolder();
    static bool tried = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        if (!folder.Create(failure) && failure.empty())
            failure = "cannot make a private folder";
    }
    error = failure;
    return failure.empty() ? folder.Path() : "";
}

bool StartupFolderReady(std::string& error) {
    return !StartFolder(error).empty();
}

InStartupFolder::InStartupFolder() {
    std::string start = StartFolder(error_);
    if (start.empty())
        return;
    if (gDepth == 0) {
        if (!Enter(start, error_))
            return;
        changed_ = true;
    }
    ++gDepth;
    entered_ = true;
}

InStartupFolder::~InStartupFolder() {
    if (!entered_)
        return;
    --gDepth;
    if (changed_)
        Leave();
}

}  // namespace joblist_tool
