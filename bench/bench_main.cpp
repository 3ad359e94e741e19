// Entry of the benchmark binary: runs the benchmarks, then prints each figure as the ratio of its
// benchmark to the baseline measured in the same run.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/text.h"
#include "settings/settings.h"

namespace bench {
namespace {

std::vector<Figure>& Figures() {
    static std::vector<Figure> figures;
    return figures;
}

class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/joblist-bench-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            perror("mkdtemp");
            exit(1);
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::string command = "rm -rf '" + path_ + "'";
        if (system(command.c_str()) != 0)
            perror("rm");
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Console output as usual, plus the real time per iteration of every benchmark for the ratio
// table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median, which follows the repetitions, stands.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                seconds_[run.run_name.str()] = run.GetAdjustedRealTime() * Scale(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\n%-62s %12s %12s %7s %6s\n", "figure", "measured", "baseline", "ratio", "goal");
        for (const Figure& figure : Figures())
            PrintFigure(figure);
    }

  private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e-9;
            case benchmark::kMicrosecond:
                return 1e-6;
            case benchmark::kMillisecond:
                return 1e-3;
            default:
                return 1;
        }
    }
    void PrintFigure(const Figure& figure) {
        auto measured = seconds_.find(figure.measured);
        auto baseline = seconds_.find(figure.baseline);
        if (measured == seconds_.end() || baseline == seconds_.end())
            return;  // filtered out of this run
        double ratio = measured->second / baseline->second;
        char goal[16] = "-";
        if (figure.goal > 0)
            // One decimal unless the goal has two (1.25).
            snprintf(goal, sizeof goal,
                     figure.goal * 10 == double(int(figure.goal * 10)) ? "%.1f" : "%.2f",
                     figure.goal);
        printf("%-62s %10.3fms %10.3fms %7.2f %6s%s\n", figure.title, measured->second * 1e3,
               baseline->second * 1e3, ratio, goal,
               figure.goal > 0 && ratio > figure.goal ? "  MISSED" : "");
    }

    std::map<std::string, double> seconds_;
};

}  // namespace

const std::string& Folder() {
    static ScratchFolder folder;
    return folder.path();
}

std::string PathIn(const std::string& name) {
    return Folder() + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        perror(path.c_str());
        exit(1);
    }
    fclose(file);
}

int64_t FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : -1;
}

std::string WriteExplicitJobList(const std::string& name, int lines, int digits) {
    std::string text;
    char line[128];
    for (int i = 0; i < lines; ++i) {
        if (i % 2 == 0)
            snprintf(line, sizeof line, "LOAD /MPF/PART%0*d.MPF #part %d of the shift\r\n", digits,
                     i, i);
        else
            snprintf(line, sizeof line, "copy /WKS/SHAFT/SH%0*d.MPF NC=NC1 ; old target\r\n",
                     digits, i);
        text += line;
    }
    std::string file = PathIn(name);
    WriteFile(file, text);
    return file;
}

void UseSettings(bool skipExistenceCheck, bool machineSwitch) {
    gModuleSettings = ModuleSettings{};
    gModuleSettings.SkipExistenceCheck = skipExistenceCheck ? 1 : 0;
    gModuleSettings.MachineSwitchMode = machineSwitch ? 1 : 0;
    text::CopyBounded(gModuleSettings.TempDirectory, Folder().c_str());
    text::FormatBounded(gModuleSettings.ListingFilePath, kPathFieldSize, "%s\\job_tmp.in",
                        Folder().c_str());
}

void AddFigure(const Figure& figure) {
    Figures().push_back(figure);
}

}  // namespace bench

// Repetitions run interleaved in random order unless the command line says otherwise: run one
// benchmark's repetitions after another and whichever comes first in the process measures slower
// (on the machines measured, by more than the figures' margins), so that a ratio would follow the
// order of the benchmarks rather than their work.
int main(int argc, char** argv) {
    constexpr const char* kInterleaving = "--benchmark_enable_random_interleaving";
    std::vector<char*> arguments(argv, argv + argc);
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || strncmp(argv[i], kInterleaving, strlen(kInterleaving)) == 0;
    std::string interleaved = std::string(kInterleaving) + "=true";
    if (!given)
        arguments.insert(arguments.begin() + 1, interleaved.data());
    arguments.push_back(nullptr);
    argc = static_cast<int>(arguments.size()) - 1;
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
