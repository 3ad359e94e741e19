// Where start-up runs. The library's start-up, and that of the command's own copy of the core,
// loads the panel's profile provider "..\opdesk\kelp32.dll" (natively "../opdesk/kelp32.so")
// relative to the working directory. Run in the folder where the user typed the command or the
// editor started the server, it would run the code of whatever tree that is. So start-up runs
// in a folder of the process's own, whose "../opdesk" holds the provider the user named, or
// nothing.
#pragma once

#include <string>

namespace joblist_tool {

// The provider offered to every start-up from now on: the file the user named (--provider,
// JOBLIST_PROVIDER), or none for an empty path. False with the reason when the file is not one
// that can be read.
bool ChooseProvider(const std::string& provider, std::string& error);

// Whether the start-up folder is there, made at the first call; false with the reason.
bool StartupFolderReady(std::string& error);

// While one lives, the working directory is "start" in the process's start-up folder, beside
// "opdesk" with a link to the chosen provider (on Windows a copy). The paths of the user that
// start-up reads must be absolute by then (FullPath). When the folder cannot be made or entered,
// Entered is false and Error says why: start-up must then not run.
class InStartupFolder {
  public:
    InStartupFolder();
    ~InStartupFolder();
    InStartupFolder(const InStartupFolder&) = delete;
    InStartupFolder& operator=(const InStartupFolder&) = delete;

    bool Entered() const { return entered_; }
    const std::string& Error() const { return error_; }

  private:
    bool entered_ = false;
    bool changed_ = false;  // the outermost one changes the working directory
    std::string error_;
};

// The process's own private folder (private_temp.h), made at the first need: the start-up folder
// lies in it, and the command's temporary files go there, so that a signal removes them with it.
// Empty, with the reason, when it cannot be made.
std::string ProcessFolder(std::string& error);

}  // namespace joblist_tool
