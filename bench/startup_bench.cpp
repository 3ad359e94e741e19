// Figure 3: start-up with the largest channel configuration (24 sets of 8 channels, 21 connected
// NCs), in both languages, against reading and parsing its three profile files once.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "../tests/common/whole_file.h"
#include "bench_support.h"
#include "module/startup.h"
#include "platform/posix/posix_seams.h"
#include "profile/profile_files.h"
#include "profile/profile_reader.h"
#include "settings/profile_memo.h"

namespace {

// The panel folder of one language: the configuration of the repository and a tav.ini.
std::string PanelFolder(const std::string& language) {
    std::string folder = bench::PathIn("panel-" + language);
    if (bench::FileSize(folder + "/tav.ini") > 0)
        return folder;
    mkdir(folder.c_str(), 0700);
    for (const char* name : {"NetNames.ini", "chan_gr.txt", "chan_en.txt"}) {
        bench::WriteFile(folder + "/" + name,
                         whole_file::ReadOrEmpty(std::string(JOBLIST_BENCH_PANEL) + "/" + name));
    }
    bench::WriteFile(folder + "/tav.ini",
                     "[Program]\r\nIgnoreMissingProgramAndChan=1\r\n[GLOBAL]\r\n"
                     "DornMachineName=MachineSwitch\r\n[DIRECTORIES]\r\nTempDir=" +
                         bench::Folder() + "\r\n[Language]\r\nLanguage=" + language + "\r\n");
    return folder;
}

const char* LanguageOf(const benchmark::State& state) {
    return state.range(0) == 0 ? "gr" : "en";
}

// A fresh load: nothing parsed yet, so every file is read and parsed as in a new process.
void BM_Startup(benchmark::State& state) {
    std::string folder = PanelFolder(LanguageOf(state));
    setenv(platform::kProfileDirectoryVariable, folder.c_str(), 1);
    for (auto _ : state) {
        profile::ResetProfileCache();
        ModuleStartup();
        if (gModuleSettings.ChannelTablePointer == nullptr)
            state.SkipWithError("the channel configuration did not load");
        ModuleShutdown();
    }
    state.counters["parses"] = profile::ProfileParseCount();
    // Profile calls the last start-up passed on to a provider's or the system's functions: none
    // natively, where the core's reader answers every request from the parsed files.
    state.counters["profile_calls"] = ProfileMemo::CallsMade();
}
BENCHMARK(BM_Startup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baseline: each of the three files read and parsed once.
void BM_Startup_ParseOnce(benchmark::State& state) {
    std::string folder = PanelFolder(LanguageOf(state));
    std::string files[] = {folder + "/tav.ini", folder + "/NetNames.ini",
                           folder + "/chan_" + LanguageOf(state) + ".txt"};
    for (auto _ : state) {
        for (const std::string& file : files) {
            std::string bytes = whole_file::ReadOrEmpty(file);
            profile::ParsedProfile parsed;
            if (bytes.empty() || !parsed.Parse(bytes.data(), bytes.size()))
                state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(parsed.SectionCount());
        }
    }
}
BENCHMARK(BM_Startup_ParseOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bool kFigures = [] {
    bench::AddFigure({"3. start-up, largest configuration, gr / one parse",
                      "BM_Startup/0/real_time", "BM_Startup_ParseOnce/0/real_time", 1.5});
    bench::AddFigure({"3. start-up, largest configuration, en / one parse",
                      "BM_Startup/1/real_time", "BM_Startup_ParseOnce/1/real_time", 1.5});
    return true;
}();

}  // namespace
