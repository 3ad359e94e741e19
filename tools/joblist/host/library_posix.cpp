// dlopen/dlsym of the library, with start-up's stderr output captured so that the tool can report
// the channel-configuration message itself.
#include "host/library.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>

#include "host/startup_folder.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

constexpr const char* kLibraryFileName = JOBLIST_LIBRARY_FILE;
constexpr const char* kLibraryVariable = "JOBLIST_LIBRARY";
constexpr const char* kProfileDirectoryVariable = "JOBLIST_WINDIR";

bool IsReadable(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

template <typename Function>
void FindSymbol(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
}

// Runs the load with fd 2 pointing at a temporary file; start-up writes its message box there.
void* OpenCapturingStderr(const std::string& path, std::string& captured) {
    FILE* capture = tmpfile();
    int savedStderr = capture != nullptr ? dup(STDERR_FILENO) : -1;
    if (savedStderr < 0) {
        if (capture != nullptr)
            fclose(capture);
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    fflush(stderr);
    dup2(fileno(capture), STDERR_FILENO);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    rewind(capture);
    char chunk[4096];
    size_t read;
    while ((read = fread(chunk, 1, sizeof chunk, capture)) > 0)
        captured.append(chunk, read);
    fclose(capture);
    return handle;
}

}  // namespace

std::string CommandDirectory(const char* argv0) {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = length > 0 ? std::string(buffer, size_t(length)) : std::string(argv0);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string FindLibraryPath(const std::string& explicitPath, const char* argv0) {
    if (!explicitPath.empty())
        return explicitPath;
    const char* fromEnvironment = getenv(kLibraryVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;
    std::string here = CommandDirectory(argv0);
    const std::string candidates[] = {
        here + "/" + kLibraryFileName,
        here + "/" + JOBLIST_INSTALL_LIBRARY_DIR + "/" + kLibraryFileName,
        here + "/" + JOBLIST_BUILD_LIBRARY_DIR + "/" + kLibraryFileName,
    };
    for (const std::string& candidate : candidates) {
        if (IsReadable(candidate))
            return candidate;
    }
    return candidates[1];
}

bool LoadJoblistLibrary(const std::string& libraryPath, const std::string& panelDirectory,
                        JoblistLibrary& library, std::string& error) {
    // Start-up runs in the start-up folder (startup_folder.h): every path of the user is made
    // absolute first.
    setenv(kProfileDirectoryVariable, FullPath(panelDirectory).c_str(), 1);
    // dlopen searches the library path for a bare name; a path of the user's is meant as a file.
    std::string path =
        libraryPath.find('/') == std::string::npos ? "./" + libraryPath : libraryPath;
    std::string full = FullPath(path);
    {
        InStartupFolder startup;
        if (!startup.Entered()) {
            error = "cannot load " + libraryPath + ": " + startup.Error();
            return false;
        }
        library.handle = OpenCapturingStderr(full, library.startupOutput);
    }
    if (library.handle == nullptr) {
        const char* reason = dlerror();
        std::string text = reason != nullptr ? reason : "unknown error";
        // The reason names the file as the user wrote it.
        for (size_t at; full != path && (at = text.find(full)) != std::string::npos;)
            text.replace(at, full.size(), path);
        error = "cannot load " + libraryPath + ": " + text;
        return false;
    }
    if (!FindLibraryExports(library, [&](const char* name, auto& function) {
            FindSymbol(library.handle, name, function);
        })) {
        error = libraryPath + kMissingExports;
        UnloadJoblistLibrary(library);
        return false;
    }
    ComFunctions& com = library.com;
    FindSymbol(library.handle, "SysAllocString", com.sysAllocString);
    FindSymbol(library.handle, "VariantInit", com.variantInit);
    FindSymbol(library.handle, "SafeArrayCreateVector", com.safeArrayCreateVector);
    FindSymbol(library.handle, "SafeArrayAccessData", com.safeArrayAccessData);
    FindSymbol(library.handle, "SafeArrayUnaccessData", com.safeArrayUnaccessData);
    FindSymbol(library.handle, "SafeArrayDestroy", com.safeArrayDestroy);
    FindSymbol(library.handle, "JoblistRegisterObject", com.registerObject);
    return true;
}

std::string DefaultPanelDirectory() {
    return ".";
}

bool CanOfferNcVariables(const JoblistLibrary& library, std::string& reason) {
    if (library.com.Complete())
        return true;
    reason =
        "the library cannot bind an NC variable service (it lacks JoblistRegisterObject or the "
        "SAFEARRAY functions)";
    return false;
}

// The library is built from the same sources in the same build, so its version is the project's;
// the command does not load it for this.
std::string LibraryVersionLine(const std::string&) {
    return "library: libjoblist " JOBLIST_VERSION ", built with this command";
}

std::optional<ComFunctions> CoreComFunctions() {
    return LinkedComFunctions(&::JoblistRegisterObject);
}

void UnloadJoblistLibrary(JoblistLibrary& library) {
    if (library.handle == nullptr)
        return;
    dlclose(library.handle);
    library = JoblistLibrary{};
}

}  // namespace joblist_tool
