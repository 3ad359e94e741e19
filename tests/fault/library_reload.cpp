// Loads and unloads the shared library many times in one process, with the largest channel
// configuration and a short session, scan and merge each time. Run under LeakSanitizer or
// valgrind: whatever one load allocates must be freed by its unload. Every load must also give
// the same results and the same CommandFile as the first.
//   library_reload LIBRARY PANEL_FOLDER [CYCLES]
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "joblist.h"

namespace {

using InterpretJobFunction = int16_t (*)(HostFileService*, int16_t, int16_t, const char*, char*,
                                         const char*, int16_t*);
using ScanFunction = int16_t (*)(const char*, char*, const char*, int16_t*);
using MergeFunction = int16_t (*)(const char*);

// Both files are opened before either is checked, so a missing source still leaves an empty
// destination. Short writes and a failed final flush both give false.
bool CopyFile(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    bool ok = in != nullptr && out != nullptr;
    char buffer[4096];
    size_t read;
    // Testing ok first keeps a null stream away from fread and fwrite when an open failed.
    while (ok && (read = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = fwrite(buffer, 1, read, out) == read;
    if (in != nullptr)
        fclose(in);
    // The close stands before "&& ok" so that it runs even after a failed write; buffered bytes
    // may only hit a full disk here.
    if (out != nullptr)
        ok = fclose(out) == 0 && ok;
    return ok;
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

// A file that cannot be opened yields a marker instead of an empty text, so the trace tells a
// missing CommandFile from an empty one.
std::string ReadText(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, read);
    fclose(file);
    return text;
}

// What one load of the library does and produces, to be compared across loads.
std::string RunOneLoad(const std::string& library, const std::string& folder, int cycle) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        fprintf(stderr, "cycle %d: dlopen: %s\n", cycle, dlerror());
        exit(1);
    }
    // dlsym gives untyped addresses, so the compiler cannot check these casts: the aliases above
    // must match the exported signatures exactly.
    auto interpret = reinterpret_cast<InterpretJobFunction>(dlsym(handle, "InterpretJob"));
    auto scan = reinterpret_cast<ScanFunction>(dlsym(handle, "ScanJobForSelects"));
    auto merge = reinterpret_cast<MergeFunction>(dlsym(handle, "WpSavMergeFiles"));
    if (interpret == nullptr || scan == nullptr || merge == nullptr) {
        fprintf(stderr, "cycle %d: an export is missing\n", cycle);
        exit(1);
    }

    std::string trace;
    // The exports take this argument as a writable char*, hence an array and not a literal. It is
    // set afresh in each load, so nothing carries over from the cycle before.
    char directory[128] = "\\mpf.dir";
    int16_t line = 0;
    std::string jobList = folder + "/reload.job";
    int16_t result = interpret(nullptr, 0, 2, jobList.c_str(), directory, "RELOAD", &line);
    trace += "open " + std::to_string(result);
    // Call type 0 opened the session; type 10 repeats for as long as the result is 1, and type 11
    // then closes it. Each result and line number joins the trace, as in " step 1@2".
    while (result == 1) {
        result = interpret(nullptr, 10, 2, "", directory, "", &line);
        trace += " step " + std::to_string(result) + "@" + std::to_string(line);
    }
    trace += " close " + std::to_string(interpret(nullptr, 11, 0, "", directory, "", &line));
    trace += "\n" + ReadText(folder + "/RELOAD.in");
    char workpiece[128] = "\\MPF.DIR";
    trace += "\nscan " + std::to_string(scan(jobList.c_str(), workpiece, "SCAN", &line));
    trace += "\n" + ReadText(folder + "/SCAN.in");
    // Both merge inputs are rewritten in every cycle, so a PART1.SPF changed by one merge is never
    // the input of the next.
    WriteText(folder + "/PART1.SPF", "N10 G0 X0\nM17\nN30 M30\n");
    WriteText(folder + "/TMP.SPF", "M17 ; new\nM30\n");
    // The merge gets the path with a Windows separator, while the result is read back below
    // through the native one.
    std::string saved = folder + "\\PART1.SPF";
    trace += "\nmerge " + std::to_string(merge(saved.c_str()));
    trace += "\n" + ReadText(folder + "/PART1.SPF");

    // The three function pointers are dead from here on; the trace is the program's own string and
    // outlives the library.
    if (dlclose(handle) != 0) {
        fprintf(stderr, "cycle %d: dlclose: %s\n", cycle, dlerror());
        exit(1);
    }
    // Still mapped means its unload hook did not run, and the next load would prove nothing.
    void* still = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD only looks for a copy already in memory, so null is the good outcome.
    if (still != nullptr) {
        fprintf(stderr, "cycle %d: the library stayed loaded after dlclose\n", cycle);
        exit(1);
    }
    return trace;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s LIBRARY PANEL_FOLDER [CYCLES]\n", argv[0]);
        return 2;
    }
    std::string library = argv[1], panel = argv[2];
    int cycles = argc > 3 ? atoi(argv[3]) : 100;
    // mkdtemp overwrites the six X's in place, so this must be a writable array; afterwards it
    // holds the folder's real name.
    char pattern[] = "/tmp/joblist-reload-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    std::string folder = pattern;
    // The chain stops at the first failure, which leaves errno for the perror below. TempDir names
    // this same folder, where RunOneLoad looks for RELOAD.in and SCAN.in.
    bool ready = CopyFile(panel + "/NetNames.ini", folder + "/NetNames.ini") &&
                 CopyFile(panel + "/chan_gr.txt", folder + "/chan_gr.txt") &&
                 WriteText(folder + "/tav.ini",
                           "[Program]\r\nIgnoreMissingProgramAndChan=0\r\n[GLOBAL]\r\n"
                           "DornMachineName=MachineSwitch\r\n[DIRECTORIES]\r\nTempDir=" +
                               folder + "\r\n") &&
                 WriteText(folder + "/reload.job",
                           "LOAD /MPF/P1.MPF NC=NC01 #first\r\nCOPY P2.MPF *\r\n"
                           "SELECT P3.MPF CH=S01C1\r\nLOAD /MPF/*.MPF CG=SET02\r\n"
                           "select \\MPF.DIR\\P4.MPF CH=NC02,3 DISK\r\n\r\n; end\r\n");
    if (!ready) {
        perror("fixture");
        return 1;
    }
    // Set before the first dlopen, so every load runs with the same value; the 1 replaces one
    // inherited from the caller.
    setenv("JOBLIST_WINDIR", folder.c_str(), 1);

    std::string first;
    // Cycle 1 supplies the reference and the later ones are compared with it: with CYCLES 3, two
    // comparisons are made. The folder stays the same throughout, so paths within the traces
    // cannot differ.
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        std::string trace = RunOneLoad(library, folder, cycle);
        if (cycle == 1) {
            first = trace;
            printf("first load:\n%s\n", first.c_str());
        } else if (trace != first) {
            fprintf(stderr, "cycle %d differs from the first load:\n%s\n", cycle, trace.c_str());
            return 1;
        }
    }
    // Only a fully successful run gets here; after a failed cycle the folder stays on disk. A
    // failed removal is reported but does not change the exit status.
    std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0)
        perror("rm");
    printf("%d loads and unloads, all alike\n", cycles);
    return 0;
}
