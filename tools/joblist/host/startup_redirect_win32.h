// The panel directory on Windows. joblist.dll reads "tav.ini", "NetNames.ini" and the language
// file by bare name, which it looks up in the Windows directory (GetWindowsDirectoryA) as
// GetPrivateProfileStringA/IntA do, reading the files itself or through those functions, and it
// shows start-up's message with MessageBoxA. The command gives the library those four functions
// in a form that puts the panel directory where the Windows directory is (the part the native
// build's JOBLIST_WINDIR plays) and hands message boxes to a sink instead of showing them; every
// other read and the library itself are left as they are.
#pragma once

#include <string>

#include "host/panel_platform.h"

namespace joblist_tool {

// The folder that bare profile names are looked up in, from now on (a full path, made so here).
// The Windows directory itself gives what the system gives.
void SetProfileFolder(const std::string& folder);
std::string ProfileFolder();

// Where message boxes go; null: "caption: text" on stderr, as the native build writes them.
void SetMessageBoxSink(StartupMessageSink sink, void* context);

// While one lives, a module loaded binds the four functions in the command's form: they are
// put into the export tables of KERNEL32 and USER32 for the time of the load, and a module keeps
// what it bound. False from Active when the tables could not be changed.
class RedirectedLoad {
  public:
    RedirectedLoad();
    ~RedirectedLoad();
    RedirectedLoad(const RedirectedLoad&) = delete;
    RedirectedLoad& operator=(const RedirectedLoad&) = delete;
    bool Active() const { return active_; }

  private:
    bool active_ = false;
};

// The command's own imports of the four functions, used by its linked copy of start-up, take
// the command's form for good. False when they could not be changed.
bool RedirectOwnImports();

// The Windows directory, the default panel directory.
std::string WindowsDirectory();

}  // namespace joblist_tool
