// LoadLibrary/GetProcAddress of joblist.dll. The load happens with the profile functions and the
// message box in the command's form (startup_redirect_win32.h), so that start-up reads the panel
// directory and its message is captured as the native command captures it from stderr.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/library.h"
#include "host/nc_binding_win32.h"
#include "host/startup_folder.h"
#include "host/startup_redirect_win32.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

constexpr const char* kLibraryFileName = "joblist.dll";
constexpr const char* kLibraryVariable = "JOBLIST_LIBRARY";

bool IsReadable(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "";
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <typename Function>
void FindSymbol(HMODULE handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

void CaptureMessage(const char* caption, const char* text, void* context) {
    *static_cast<std::string*>(context) += std::string(caption) + ": " + text + "\n";
}

}  // namespace

std::string CommandDirectory(const char*) {
    char buffer[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    std::string path = length > 0 && length < sizeof buffer ? std::string(buffer, length) : "";
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string FindLibraryPath(const std::string& explicitPath, const char*) {
    if (!explicitPath.empty())
        return explicitPath;
    const char* fromEnvironment = std::getenv(kLibraryVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;
    std::string here = CommandDirectory();
    const std::string candidates[] = {
        here + "\\" + kLibraryFileName,
        here + "\\" + JOBLIST_BUILD_LIBRARY_DIR + "\\" + kLibraryFileName,
    };
    for (const std::string& candidate : candidates) {
        if (IsReadable(candidate))
            return candidate;
    }
    return candidates[0];
}

std::string DefaultPanelDirectory() {
    return WindowsDirectory();
}

bool LoadJoblistLibrary(const std::string& libraryPath, const std::string& panelDirectory,
                        JoblistLibrary& library, std::string& error) {
    // The library calls the NC variable service on the loading thread, which must be in COM.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        error = "COM cannot be initialised";
        return false;
    }
    library.comInitialised = true;
    SetProfileFolder(panelDirectory);
    // LoadLibrary searches the system's folders for a bare name; a path of the user's is meant as
    // a file.
    std::string path =
        libraryPath.find_first_of("\\/:") == std::string::npos ? ".\\" + libraryPath : libraryPath;
    // Start-up runs in the start-up folder (startup_folder.h): the path is made absolute first,
    // as SetProfileFolder made the panel's.
    path = FullPath(path);
    DWORD failure = 0;
    {
        InStartupFolder startup;
        if (!startup.Entered()) {
            error = "cannot load " + libraryPath + ": " + startup.Error();
            UnloadJoblistLibrary(library);
            return false;
        }
        RedirectedLoad redirected;
        if (!redirected.Active()) {
            error = "cannot load " + libraryPath +
                    ": the panel directory cannot be given to it (the system's export tables "
                    "cannot be changed)";
            UnloadJoblistLibrary(library);
            return false;
        }
        SetMessageBoxSink(CaptureMessage, &library.startupOutput);
        UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        library.handle = LoadLibraryA(path.c_str());
        failure = GetLastError();
        SetErrorMode(oldMode);
        SetMessageBoxSink(nullptr, nullptr);
    }
    if (library.handle == nullptr) {
        error = "cannot load " + libraryPath + ": " + SystemMessage(failure);
        UnloadJoblistLibrary(library);
        return false;
    }
    HMODULE module = static_cast<HMODULE>(library.handle);
    if (!FindLibraryExports(library, [&](const char* name, auto& function) {
            FindSymbol(module, name, function);
        })) {
        error = libraryPath + kMissingExports;
        UnloadJoblistLibrary(library);
        return false;
    }
    library.com = LinkedComFunctions(&RegisterBindableObject);
    return true;
}

std::optional<ComFunctions> CoreComFunctions() {
    return std::nullopt;
}

void UnloadJoblistLibrary(JoblistLibrary& library) {
    if (library.handle != nullptr)
        FreeLibrary(static_cast<HMODULE>(library.handle));
    if (library.comInitialised)
        CoUninitialize();
    library = JoblistLibrary{};
}

bool CanOfferNcVariables(const JoblistLibrary&, std::string& reason) {
    return NcBindingAvailable(reason);
}

std::string LibraryVersionLine(const std::string& libraryPath) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(libraryPath.c_str(), &ignored);
    std::vector<char> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (size == 0 || !GetFileVersionInfoA(libraryPath.c_str(), 0, size, data.data()) ||
        !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof *fixed) {
        return "library: " + FileName(libraryPath) + ": no version resource";
    }
    char version[64];
    std::snprintf(version, sizeof version, "%lu.%lu.%lu.%lu",
                  static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(HIWORD(fixed->dwFileVersionLS)),
                  static_cast<unsigned long>(LOWORD(fixed->dwFileVersionLS)));
    return "library: " + FileName(libraryPath) + " " + version + " (its version resource)";
}

}  // namespace joblist_tool
