// The native platform's seams: JOBLIST_WINDIR stands for the Windows directory, the message sink
// for the message box, and JOBLIST_DRIVE_<letter> maps drive letters.
#include <stdlib.h>

#include "host/panel.h"
#include "host/panel_platform.h"
#include "platform/posix/posix_seams.h"
#include "profile/profile_files.h"
#include "support/ascii.h"
#include "support/file_kind.h"

namespace joblist_tool {

// The variable belongs to the whole process and replaces that of an earlier panel. EndStartupReads
// leaves it set.
void BeginStartupReads(const std::string& panelDirectory, StartupMessageSink sink, void* context) {
    // Absolute: start-up runs in another working directory (startup_folder.h).
    setenv(platform::kProfileDirectoryVariable, FullPath(panelDirectory).c_str(), 1);
    // The sink gets `context` back with each message, so it has to stay valid until
    // EndStartupReads.
    platform::SetMessageSink(sink, context);
}

void EndStartupReads() {
    platform::SetMessageSink(nullptr, nullptr);
}

std::string LocatePanelFile(const std::string& panelDirectory, const char* name, bool& found) {
    std::string path = panelDirectory + "/" + name;
    std::string located(path.size() + 4096, '\0');
    platform::ProfileFileStamp stamp;
    // When nothing is found the path as asked is returned, so a message can still name the file.
    found = platform::LocateProfileFile(path.c_str(), &located[0], located.size(), &stamp) ==
            platform::ProfileFileState::Found;
    return found ? std::string(located.c_str()) : path;
}

// The directory argument is ignored: the bare name is resolved through the variable, so
// BeginStartupReads has to have run for the same panel.
uint32_t ProfileEntryLine(const std::string&, const char* fileName, const char* section,
                          const char* key) {
    return profile::ProfileLine(fileName, section, key);
}

std::string NativePath(std::string windowsPath) {
    // The native path can be longer than the Windows one, as a folder replaces the drive letter.
    std::string native(windowsPath.size() + 4096, '\0');
    if (!platform::ToNativePath(windowsPath.c_str(), &native[0],
                                static_cast<unsigned long>(native.size()))) {
        return "";
    }
    return native.c_str();
}

std::string ShownPath(const std::string& windowsPath) {
    std::string native = NativePath(windowsPath);
    return native.empty() ? windowsPath : native;
}

// Meant for a path NativePath has already refused: "c:\jobs" is reported as "c:", with the
// variable's letter in upper case.
std::string NativePathProblem(const std::string& windowsPath) {
    if (!platform::IsDriveLetterPath(windowsPath.c_str()))
        return "the path is too long";
    char letter = text::ToUpperAscii(windowsPath[0]);
    return windowsPath.substr(0, 2) + " is mapped to no folder: set " +
           platform::kDriveVariablePrefix + letter + " to the folder that stands for it";
}

}  // namespace joblist_tool
