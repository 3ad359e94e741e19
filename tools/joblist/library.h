// Loads libjoblist.so for one panel, the way the panel's host loads the DLL, and finds its
// exports and the native COM functions by name.
#pragma once

#include <string>

#include "joblist.h"

namespace joblist_tool {

// The native OLE Automation and moniker functions that the library exports. They may be missing
// from an older library; then the NC variable service cannot be offered.
struct ComFunctions {
    decltype(&::SysAllocString) sysAllocString = nullptr;
    decltype(&::VariantInit) variantInit = nullptr;
    decltype(&::SafeArrayCreateVector) safeArrayCreateVector = nullptr;
    decltype(&::SafeArrayAccessData) safeArrayAccessData = nullptr;
    decltype(&::SafeArrayUnaccessData) safeArrayUnaccessData = nullptr;
    decltype(&::SafeArrayDestroy) safeArrayDestroy = nullptr;
    decltype(&::JoblistRegisterObject) registerObject = nullptr;

    bool Complete() const;
};

struct JoblistLibrary {
    void* handle = nullptr;
    decltype(&::InterpretJob) interpretJob = nullptr;
    decltype(&::ScanJobForSelects) scanJobForSelects = nullptr;
    decltype(&::WpSavMergeFiles) wpSavMergeFiles = nullptr;
    ComFunctions com;
    // What start-up wrote to stderr while loading, e.g. "ChanMenu deactivated: <text>".
    std::string startupOutput;
};

// The library file to load: the explicit path, else JOBLIST_LIBRARY, else beside the command.
std::string FindLibraryPath(const std::string& explicitPath, const char* argv0);

// Sets JOBLIST_WINDIR to the panel directory, then loads the library, since start-up reads
// "tav.ini" and "NetNames.ini" during the load. False with a message when it cannot be loaded.
bool LoadJoblistLibrary(const std::string& libraryPath, const std::string& panelDirectory,
                        JoblistLibrary& library, std::string& error);

// Unloads it: shutdown runs and releases what the library still holds of the tool's services.
void UnloadJoblistLibrary(JoblistLibrary& library);

}  // namespace joblist_tool
