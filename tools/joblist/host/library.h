// Loads the library for one panel, the way the panel's host loads the DLL, and finds its
// exports: libjoblist.so and its native COM functions by name (library_posix.cpp), or joblist.dll
// with the system's COM functions (library_win32.cpp).
#pragma once

#include <optional>
#include <string>

#include "joblist.h"

namespace joblist_tool {

// Makes an object bindable by a display name ("@RXVar.Var2:NC1"); null takes the name back.
using RegisterObjectFunction = HRESULT (*)(LPCOLESTR displayName, IUnknown* object);

// The OLE Automation functions that the services allocate with, and the registration of a bindable
// object. Natively the library exports them (an older library may lack them; then the NC variable
// service cannot be offered); on Windows they are the system's and the command's own.
struct ComFunctions {
    decltype(&::SysAllocString) sysAllocString = nullptr;
    decltype(&::VariantInit) variantInit = nullptr;
    decltype(&::SafeArrayCreateVector) safeArrayCreateVector = nullptr;
    decltype(&::SafeArrayAccessData) safeArrayAccessData = nullptr;
    decltype(&::SafeArrayUnaccessData) safeArrayUnaccessData = nullptr;
    decltype(&::SafeArrayDestroy) safeArrayDestroy = nullptr;
    RegisterObjectFunction registerObject = nullptr;

    bool Complete() const {
        return sysAllocString != nullptr && variantInit != nullptr &&
               safeArrayCreateVector != nullptr && safeArrayAccessData != nullptr &&
               safeArrayUnaccessData != nullptr && safeArrayDestroy != nullptr &&
               registerObject != nullptr;
    }
};

// The OLE Automation functions the command itself links, with a registration: on Windows the
// system's, natively those of the command's own copy of the core.
inline ComFunctions LinkedComFunctions(RegisterObjectFunction registerObject) {
    ComFunctions com;
    com.sysAllocString = &::SysAllocString;
    com.variantInit = &::VariantInit;
    com.safeArrayCreateVector = &::SafeArrayCreateVector;
    com.safeArrayAccessData = &::SafeArrayAccessData;
    com.safeArrayUnaccessData = &::SafeArrayUnaccessData;
    com.safeArrayDestroy = &::SafeArrayDestroy;
    com.registerObject = registerObject;
    return com;
}

struct JoblistLibrary {
    void* handle = nullptr;
    decltype(&::InterpretJob) interpretJob = nullptr;
    decltype(&::ScanJobForSelects) scanJobForSelects = nullptr;
    decltype(&::WpSavMergeFiles) wpSavMergeFiles = nullptr;
    ComFunctions com;
    bool comInitialised = false;  // on Windows: the command entered COM for the library
    // What start-up wrote to stderr while loading, e.g. "ChanMenu deactivated: <text>".
    std::string startupOutput;
};

// Looks the three exports of a session up with find(name, pointer), dlsym's or GetProcAddress's;
// false when one is missing.
template <typename Find>
bool FindLibraryExports(JoblistLibrary& library, Find find) {
    find("InterpretJob", library.interpretJob);
    find("ScanJobForSelects", library.scanJobForSelects);
    find("WpSavMergeFiles", library.wpSavMergeFiles);
    return library.interpretJob != nullptr && library.scanJobForSelects != nullptr &&
           library.wpSavMergeFiles != nullptr;
}
constexpr char kMissingExports[] =
    " lacks the exports InterpretJob, ScanJobForSelects, WpSavMergeFiles";

// The folder of the running command's own file (natively from argv0 where the system cannot
// tell).
std::string CommandDirectory(const char* argv0 = "");

// The library file to load: the explicit path, else JOBLIST_LIBRARY, else beside the command.
std::string FindLibraryPath(const std::string& explicitPath, const char* argv0);

// The panel directory when neither --panel nor JOBLIST_PANEL names one: natively the current
// directory, on Windows the Windows directory, where the panel's host has the DLL find its files.
std::string DefaultPanelDirectory();

// Points the library's reads of "tav.ini" and "NetNames.ini" at the panel directory (natively
// JOBLIST_WINDIR), then loads it, since start-up reads them during the load. False with a message
// when it cannot be loaded.
bool LoadJoblistLibrary(const std::string& libraryPath, const std::string& panelDirectory,
                        JoblistLibrary& library, std::string& error);

// The COM functions that the services of the command's own copy of the core are registered
// with: natively the core's own (the loaded library has a binder of its own); none on Windows,
// where the system's COM serves the core and the loaded library alike.
std::optional<ComFunctions> CoreComFunctions();

// Unloads it: shutdown runs and releases what the library still holds of the tool's services.
void UnloadJoblistLibrary(JoblistLibrary& library);

// Whether an NC variable service of the command can be bound by the library; the reason when not.
bool CanOfferNcVariables(const JoblistLibrary& library, std::string& reason);

// The line of --version about the library; on Windows from the DLL's version resource.
std::string LibraryVersionLine(const std::string& libraryPath);

}  // namespace joblist_tool
