// Scenario host: loads the job-list library the way the panel does (LoadLibraryA / dlopen), plays
// a scripted sequence of export calls and prints every result, file and service call to stdout.
// One source for the native build and the Win32 build that runs under Wine.
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../common/scripted_file_service.h"
#include "joblist.h"
#include "nc_service.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
using LibraryHandle = HMODULE;
// The output is compared byte for byte with the native run: no CR LF translation.
static void UseBinaryOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
}
static LibraryHandle OpenLibrary(const char* path) {
    return LoadLibraryA(path);
}
static void* Symbol(LibraryHandle library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}
static void CloseLibrary(LibraryHandle library) {
    FreeLibrary(library);
}
static std::string HostPath(std::string path) {
    return path;
}
static const char* kBreakpointExport = "?DO_INT3@@YGXXZ";
static volatile LONG gBreakpointsCaught = 0;
// Steps over the breakpoint instruction, as a debugger resuming would.
static LONG CALLBACK CatchBreakpoint(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ++gBreakpointsCaught;
    exception->ContextRecord->Eip += 1;
    return EXCEPTION_CONTINUE_EXECUTION;
}
static void WatchBreakpoints() {
    AddVectoredExceptionHandler(1, CatchBreakpoint);
}
static long BreakpointsCaught() {
    return gBreakpointsCaught;
}
// The panel initialises COM on the thread that calls the library; the library never does. The NC
// variable service is the COM server registered in the prefix, which reads the data itself.
static void StartCom() {
    CoInitialize(nullptr);
}
static void StopCom() {
    CoUninitialize();
}
static bool RegisterNcServices(LibraryHandle) {
    return true;
}
static void RevokeNcServices() {}
#else
#include <dlfcn.h>
#include <signal.h>
using LibraryHandle = void*;
static LibraryHandle OpenLibrary(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
static void* Symbol(LibraryHandle library, const char* name) {
    return dlsym(library, name);
}
static void CloseLibrary(LibraryHandle library) {
    dlclose(library);
}
static void UseBinaryOutput() {}
static const char* kBreakpointExport = "DO_INT3";
static volatile sig_atomic_t gBreakpointsCaught = 0;
// After the trap the instruction pointer already stands behind the breakpoint: just go on.
static void CatchBreakpoint(int) {
    ++gBreakpointsCaught;
}
static void WatchBreakpoints() {
    signal(SIGTRAP, CatchBreakpoint);
}
static long BreakpointsCaught() {
    return gBreakpointsCaught;
}
// The library maps Windows separators the same way.
static std::string HostPath(std::string path) {
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}
static void StartCom() {}
static void StopCom() {}

// Natively the NC variable service lives in the host and is registered with the library's binder
// under each machine's display name; its BSTRs and arrays come from the library, which frees them.
using RegisterFunction = HRESULT (*)(LPCOLESTR, IUnknown*);
static nc_service::OleFunctions gOle;
static std::unique_ptr<nc_service::Machines> gMachines;
static RegisterFunction gRegister = nullptr;

static std::basic_string<OLECHAR> WideOf(const std::string& text) {
    return std::basic_string<OLECHAR>(text.begin(), text.end());
}

static bool RegisterNcServices(LibraryHandle library) {
    const char* data = getenv(nc_service::kDataVariable);
    if (data == nullptr || data[0] == '\0')
        return true;
    gOle.sysAllocStringLen =
        reinterpret_cast<decltype(gOle.sysAllocStringLen)>(Symbol(library, "SysAllocStringLen"));
    gOle.sysStringLen =
        reinterpret_cast<decltype(gOle.sysStringLen)>(Symbol(library, "SysStringLen"));
    gOle.safeArrayCreateVector = reinterpret_cast<decltype(gOle.safeArrayCreateVector)>(
        Symbol(library, "SafeArrayCreateVector"));
    gRegister = reinterpret_cast<RegisterFunction>(Symbol(library, "JoblistRegisterObject"));
    if (gOle.sysAllocStringLen == nullptr || gOle.sysStringLen == nullptr ||
        gOle.safeArrayCreateVector == nullptr || gRegister == nullptr) {
        printf("the library lacks the native COM functions\n");
        return false;
    }
    gMachines = std::make_unique<nc_service::Machines>(gOle);
    if (!gMachines->Load(data))
        return false;
    for (auto& service : gMachines->all()) {
        if (FAILED(gRegister(WideOf(service->DisplayName()).c_str(), service.get())))
            printf("cannot register %s\n", service->DisplayName().c_str());
    }
    return true;
}

// Before the library goes, so that its registrations let go of the services.
static void RevokeNcServices() {
    if (!gMachines)
        return;
    for (auto& service : gMachines->all())
        gRegister(WideOf(service->DisplayName()).c_str(), nullptr);
}
#endif

namespace {

using InterpretJobFunction = int16_t(JOBLIST_CALL*)(HostFileService*, int16_t, int16_t, const char*,
                                                    char*, const char*, int16_t*);
using ScanFunction = int16_t(JOBLIST_CALL*)(const char*, char*, const char*, int16_t*);
using MergeFunction = int16_t(JOBLIST_CALL*)(const char*);
using BreakpointFunction = void(JOBLIST_CALL*)();

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// "-" is the empty text; "\xHH" (two hex digits) is the byte HH, so blanks and control bytes can
// be written in one word. Every other backslash is itself, as in the Windows paths of the scripts.
std::string Unescape(const std::string& word) {
    if (word == "-")
        return "";
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\\' && i + 3 < word.size() && word[i + 1] == 'x' &&
            isxdigit(static_cast<unsigned char>(word[i + 2])) &&
            isxdigit(static_cast<unsigned char>(word[i + 3]))) {
            out += static_cast<char>(strtol(word.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += word[i];
        }
    }
    return out;
}

std::string Escape(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n\n";
        } else if (c == '\\') {
            out += "\\";
        } else if (c < 0x20 || c >= 0x7F) {
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Narrow(BSTR text) {
    std::string out;
    if (text == nullptr)
        return "(null)";
    for (const OLECHAR* c = text; *c != 0; ++c)
        out += *c < 0x100 ? static_cast<char>(*c) : '?';
    return out;
}

bool ReadFile(const std::string& path, std::string* content) {
    FILE* file = fopen(HostPath(path).c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[4096];
    size_t read;
    content->clear();
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0)
        content->append(buffer, read);
    fclose(file);
    return true;
}

// The lines of a text file, without their LF or CR LF ends.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
    std::string content;
    if (!ReadFile(path, &content))
        return false;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return true;
}

// The host's file service: the scripted service of the tests, answering from the scenario's
// "service" file and printing every call:
//   exists ADDRESS NAME            -- an existence query (flags 0) finds NAME at ADDRESS
//   listing ADDRESS PATTERN        -- a listing request writes the following lines, up to "end",
//   ...lines...                       into the ListingFile (CR LF line ends)
//   end
//   stale ADDRESS PATTERN          -- a listing request that fails and leaves the ListingFile
// Any other request lists nothing (an empty ListingFile) and counts 0.
class ScriptedFileService final : public scripted::FileService,
                                  private scripted::FileServiceObserver {
  public:
    ScriptedFileService() { Observe(this); }

    bool Load(const std::string& path) {
        std::vector<std::string> lines;
        if (!ReadLines(path, &lines))
            return false;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::vector<std::string> words = SplitWords(lines[i]);
            if (words.size() < 3)
                continue;
            std::string address = Unescape(words[1]), name = Unescape(words[2]);
            if (words[0] == "exists")
                AddProgram(address, name, ProgramCount(address, name) + 1);
            if (words[0] == "stale")
                LeaveListingAlone(address, name);
            if (words[0] != "listing")
                continue;
            std::string text;
            for (++i; i < lines.size() && lines[i] != "end"; ++i)
                text += Unescape(lines[i]) + "\n";
            SetListing(address, text, name);
        }
        return true;
    }

  private:
    std::string AnsiOf(BSTR text) override { return Narrow(text); }
    std::string NativePath(const std::string& windowsPath) override {
        return HostPath(windowsPath);
    }
    void Called(const scripted::FileServiceCall& call, bool outputsPreset, LONG count) override {
        printf("  %s address=%s listing=%s flags=0x%lx name=%s%s -> %ld\n", call.operation.c_str(),
               call.address.c_str(), call.listingPath.empty() ? "-" : call.listingPath.c_str(),
               static_cast<unsigned long>(call.flags), call.name.c_str(),
               outputsPreset ? "" : " (outputs not preset to 0)", static_cast<long>(count));
    }
    void Unexpected(const char* what) override { printf("  unexpected call: %s\n", what); }
};

struct Library {
    LibraryHandle handle = nullptr;
    InterpretJobFunction interpretJob = nullptr;
    ScanFunction scan = nullptr;
    MergeFunction merge = nullptr;
    BreakpointFunction breakpoint = nullptr;
};

// A text argument of a script line: "-" is the empty text, "NULL" a null pointer.
class TextArgument {
  public:
    explicit TextArgument(const std::string& word) : null_(word == "NULL"), text_(Unescape(word)) {}
    const char* get() const { return null_ ? nullptr : text_.c_str(); }

  private:
    bool null_;
    std::string text_;
};

// Copies a writable directory argument into a buffer of the panel's size plus room, so that a
// long value can be tried without the host itself overrunning. "NULL" passes a null pointer.
struct DirectoryBuffer {
    explicit DirectoryBuffer(const std::string& word) : null(word == "NULL") {
        snprintf(text, sizeof text, "%s", null ? "(null)" : Unescape(word).c_str());
    }
    char* get() { return null ? nullptr : text; }
    bool null;
    char text[1024];
};

void PrintFile(const std::string& path) {
    std::string content;
    if (!ReadFile(path, &content)) {
        printf("file %s: missing\n", path.c_str());
        return;
    }
    printf("file %s: %zu bytes\n", path.c_str(), content.size());
    std::string escaped = Escape(content);
    if (!escaped.empty() && escaped.back() != '\n')
        escaped += "\\(no final line feed)\n";
    printf("%s", escaped.c_str());
}

int RunScript(const Library& library, const std::string& script, ScriptedFileService* service) {
    std::vector<std::string> lines;
    if (!ReadLines(script, &lines)) {
        printf("cannot read script %s\n", script.c_str());
        return 2;
    }
    for (const std::string& line : lines) {
        std::vector<std::string> words = SplitWords(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string& verb = words[0];
        fflush(stdout);
        if (verb == "interpret" && words.size() >= 6) {
            // interpret CALLTYPE MODE JOBLIST DEFAULTDIR COMMANDFILE [noservice]
            HostFileService* used = words.size() > 6 && words[6] == "noservice" ? nullptr : service;
            DirectoryBuffer directory(words[4]);
            int16_t lineNumber = -999;
            int16_t result = library.interpretJob(
                used, static_cast<int16_t>(atoi(words[1].c_str())),
                static_cast<int16_t>(atoi(words[2].c_str())), TextArgument(words[3]).get(),
                directory.get(), TextArgument(words[5]).get(), &lineNumber);
            printf("interpret %s %s -> %d line %d dir %s\n", words[1].c_str(), words[2].c_str(),
                   result, lineNumber, directory.text[0] ? directory.text : "-");
        } else if (verb == "run" && words.size() >= 6) {
            // run CALLTYPE MODE JOBLIST DEFAULTDIR COMMANDFILE [noservice]: open, then step calls
            // until the session ends
            HostFileService* used = words.size() > 6 && words[6] == "noservice" ? nullptr : service;
            DirectoryBuffer directory(words[4]);
            int16_t lineNumber = -999;
            int16_t mode = static_cast<int16_t>(atoi(words[2].c_str()));
            int16_t result =
                library.interpretJob(used, static_cast<int16_t>(atoi(words[1].c_str())), mode,
                                     TextArgument(words[3]).get(), directory.get(),
                                     TextArgument(words[5]).get(), &lineNumber);
            printf("open %s -> %d line %d\n", words[1].c_str(), result, lineNumber);
            for (int steps = 0; result == 1 && steps < 100000; ++steps) {
                fflush(stdout);
                result = library.interpretJob(used, 10, mode, "", directory.get(), "", &lineNumber);
                printf("step -> %d line %d\n", result, lineNumber);
            }
            printf("dir %s\n", directory.text[0] ? directory.text : "-");
        } else if (verb == "scan" && words.size() >= 4) {
            DirectoryBuffer directory(words[2]);
            int16_t lineNumber = -999;
            int16_t result = library.scan(TextArgument(words[1]).get(), directory.get(),
                                          TextArgument(words[3]).get(), &lineNumber);
            printf("scan -> %d line %d dir %s\n", result, lineNumber,
                   directory.text[0] ? directory.text : "-");
        } else if (verb == "merge" && words.size() >= 2) {
            printf("merge -> %d\n", library.merge(TextArgument(words[1]).get()));
        } else if (verb == "breakpoint") {
            WatchBreakpoints();
            library.breakpoint();
            printf("breakpoint -> returned, %ld caught\n", BreakpointsCaught());
        } else if (verb == "show" && words.size() >= 2) {
            PrintFile(Unescape(words[1]));
        } else {
            printf("bad script line: %s\n", line.c_str());
            return 2;
        }
    }
    fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: scenario_host LIBRARY SCRIPT [SERVICE]\n");
        return 2;
    }
    UseBinaryOutput();
    ScriptedFileService service;
    if (argc > 3 && !service.Load(argv[3])) {
        printf("cannot read service data %s\n", argv[3]);
        return 2;
    }
    StartCom();
    Library library;
    library.handle = OpenLibrary(argv[1]);
    if (library.handle == nullptr) {
        printf("cannot load %s\n", argv[1]);
        return 2;
    }
    library.interpretJob =
        reinterpret_cast<InterpretJobFunction>(Symbol(library.handle, "InterpretJob"));
    library.scan = reinterpret_cast<ScanFunction>(Symbol(library.handle, "ScanJobForSelects"));
    library.merge = reinterpret_cast<MergeFunction>(Symbol(library.handle, "WpSavMergeFiles"));
    library.breakpoint =
        reinterpret_cast<BreakpointFunction>(Symbol(library.handle, kBreakpointExport));
    if (library.interpretJob == nullptr || library.scan == nullptr || library.merge == nullptr ||
        library.breakpoint == nullptr) {
        printf("exports missing\n");
        return 2;
    }
    if (!RegisterNcServices(library.handle))
        return 2;
    int status = RunScript(library, argv[2], &service);
    RevokeNcServices();
    CloseLibrary(library.handle);
    StopCom();
    return status;
}
