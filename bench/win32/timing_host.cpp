// The Win32 timing host: figures 1 to 3 for joblist.dll itself, run under Wine (or on Windows).
// No Google Benchmark: each figure is the median of a few timed runs (QueryPerformanceCounter)
// divided by the median of its baseline, measured in the same process. It copies the largest
// panel configuration into the Windows directory (use a private WINEPREFIX) and loads the DLL
// from its own folder.
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "joblist.h"
#include "listed_file_service.h"

namespace {

using bench::kListingLines;
using bench::ListedFileService;

constexpr int kRuns = 7;
constexpr int kStartupPairs = 21;
constexpr int kJobListLines = 100000;

std::string gScratch;  // a folder of this run, with a trailing backslash
std::string gPanel;    // the panel configuration to copy, with a trailing backslash

double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

template <typename Work>
double MedianSeconds(Work work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        double start = Seconds();
        work();
        times.push_back(Seconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median of the differences of two works timed one after the other, pair by pair: Wine's
// load of any DLL takes several times start-up, and varies by more between runs.
template <typename Work, typename Reference>
double MedianDifferenceSeconds(int pairs, Work work, Reference reference) {
    std::vector<double> differences;
    for (int i = 0; i < pairs; ++i) {
        double start = Seconds();
        work();
        double middle = Seconds();
        reference();
        differences.push_back((middle - start) - (Seconds() - middle));
    }
    std::sort(differences.begin(), differences.end());
    return differences[differences.size() / 2];
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

std::string ReadWhole(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

std::string WindowsDirectory() {
    char folder[MAX_PATH];
    UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    return std::string(folder, length) + "\\";
}

// The panel's files into the Windows directory, with a tav.ini of the given machine mode.
void InstallPanel(bool machineSwitch, const char* language) {
    std::string windows = WindowsDirectory();
    for (const char* name : {"NetNames.ini", "chan_gr.txt", "chan_en.txt"})
        WriteWhole(windows + name, ReadWhole(gPanel + name));
    std::string tempDir = gScratch.substr(0, gScratch.size() - 1);
    WriteWhole(windows + "tav.ini",
               std::string("[Program]\r\nIgnoreMissingProgramAndChan=1\r\n[GLOBAL]\r\n") +
                   "DornMachineName=" + (machineSwitch ? "MachineSwitch" : "none") +
                   "\r\n[DIRECTORIES]\r\nTempDir=" + tempDir +
                   "\r\n[Language]\r\nLanguage=" + language + "\r\n");
}

using InterpretJobFunction = int16_t(WINAPI*)(HostFileService*, int16_t, int16_t, const char*,
                                              char*, const char*, int16_t*);

class Library {
  public:
    explicit Library(const char* name = "joblist.dll") : module_(LoadLibraryA(name)) {
        if (module_ != nullptr)
            interpret_ = reinterpret_cast<InterpretJobFunction>(
                reinterpret_cast<void*>(GetProcAddress(module_, "InterpretJob")));
    }
    ~Library() {
        if (module_ != nullptr)
            FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return interpret_ != nullptr; }
    bool Mapped() const { return module_ != nullptr; }

    // A whole session; false when it did not end with 0.
    bool RunSession(HostFileService* service, const std::string& jobList, int16_t mode,
                    const char* name) const {
        char directory[128] = "\\MPF.DIR";
        int16_t line = 0;
        if (interpret_(service, 0, mode, jobList.c_str(), directory, name, &line) != JOB_DONE)
            return false;
        int16_t result = JOB_DONE;
        while (result == JOB_DONE)
            result = interpret_(service, JOB_CALL_STEP, mode, "", directory, "", &line);
        return result == JOB_END;
    }

  private:
    HMODULE module_;
    InterpretJobFunction interpret_ = nullptr;
};

// The I/O floor: a plain read-line/write-line loop over the same file (msvcrt).
void CopyLines(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    if (in != nullptr && out != nullptr) {
        char line[500];
        while (fgets(line, sizeof line, in) != nullptr)
            fputs(line, out);
    }
    if (in != nullptr)
        fclose(in);
    if (out != nullptr)
        fclose(out);
}

void Report(const char* title, double measured, double baseline) {
    printf("%-58s %10.3f ms %10.3f ms %7.2f\n", title, measured * 1e3, baseline * 1e3,
           measured / baseline);
}

std::string ExplicitJobList() {
    std::string text;
    char line[128];
    for (int i = 0; i < kJobListLines; ++i) {
        if (i % 2 == 0)
            snprintf(line, sizeof line, "LOAD /MPF/PART%05d.MPF #part %d of the shift\r\n", i, i);
        else
            snprintf(line, sizeof line, "copy /WKS/SHAFT/SH%05d.MPF NC=NC1 ; old target\r\n", i);
        text += line;
    }
    std::string path = gScratch + "explicit.job";
    WriteWhole(path, text);
    return path;
}

bool FigureOne() {
    InstallPanel(false, "gr");
    Library library;
    if (!library.Loaded())
        return false;
    std::string jobList = ExplicitJobList();
    bool ok = true;
    double measured =
        MedianSeconds([&] { ok = library.RunSession(nullptr, jobList, 0, "EXPLICIT") && ok; });
    double floor = MedianSeconds([&] { CopyLines(jobList, gScratch + "floor.out"); });
    Report("1. explicit LOAD/COPY, 100,000 lines / I/O floor", measured, floor);
    return ok;
}

bool FigureTwo() {
    InstallPanel(true, "gr");
    Library library;
    if (!library.Loaded())
        return false;
    std::string listing;
    char line[128];
    for (int i = 0; i < kListingLines; ++i) {
        snprintf(line, sizeof line, "\\MPF.DIR\\PART%05d.MPF - 2048 #listed %d\r\n", i, i);
        listing += line;
    }
    WriteWhole(gScratch + "job_tmp.in", listing);
    std::string jobList = gScratch + "wildcard.job";
    WriteWhole(jobList, "COPY /MPF/*.MPF *\r\n");
    ListedFileService service;
    bool ok = true;
    for (int16_t mode : {int16_t(0), int16_t(JOB_MODE_UNLOAD)}) {
        const char* name = mode == JOB_MODE_UNLOAD ? "WILDUNLOAD" : "WILDLOAD";
        double measured =
            MedianSeconds([&] { ok = library.RunSession(&service, jobList, mode, name) && ok; });
        std::string written = gScratch + name + ".in";
        double floor = MedianSeconds([&] { CopyLines(written, gScratch + "floor.out"); });
        Report(mode == JOB_MODE_UNLOAD ? "2. wildcard UNLOAD, 10,000 listed x 21 NCs / I/O floor"
                                       : "2. wildcard COPY, 10,000 listed x 21 NCs / I/O floor",
               measured, floor);
    }
    return ok;
}

// Start-up and shutdown (the DLL's load and unload, less those of an empty DLL linked alike, the
// median of kStartupPairs pairs) against one read of the three files.
bool FigureThree() {
    for (const char* language : {"gr", "en"}) {
        InstallPanel(true, language);
        bool ok = true;
        double measured = MedianDifferenceSeconds(
            kStartupPairs,
            [&] {
                Library library;
                ok = library.Loaded() && ok;
            },
            [&] {
                Library library("empty.dll");
                ok = library.Mapped() && ok;
            });
        std::string windows = WindowsDirectory();
        std::string files[] = {windows + "tav.ini", windows + "NetNames.ini",
                               windows + "chan_" + language + ".txt"};
        size_t bytes = 0;
        double baseline = MedianSeconds([&] {
            for (const std::string& file : files)
                bytes += ReadWhole(file).size();
        });
        std::string title = std::string("3. start-up, largest configuration, ") + language +
                            " / one read of the files";
        Report(title.c_str(), measured, baseline);
        if (!ok || bytes == 0)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: joblist_timing <panel folder> <scratch folder> [1|2|3]...\n");
        return 2;
    }
    gPanel = std::string(argv[1]) + "\\";
    gScratch = std::string(argv[2]) + "\\";
    CreateDirectoryA(argv[2], nullptr);
    printf("%-58s %13s %13s %7s\n", "figure (median of 7)", "measured", "baseline", "ratio");
    bool ok = true;
    // No figure named: all three.
    for (int i = argc == 3 ? 2 : 3; i < argc; ++i) {
        std::string which = i >= 3 ? argv[i] : "all";
        if (which == "1" || which == "all")
            ok = FigureOne() && ok;
        if (which == "2" || which == "all")
            ok = FigureTwo() && ok;
        if (which == "3" || which == "all")
            ok = FigureThree() && ok;
    }
    if (!ok)
        fprintf(stderr, "a run failed: joblist.dll not found, or a session did not end with 0\n");
    return ok ? 0 : 1;
}
