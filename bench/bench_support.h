// Shared pieces of the benchmarks: a scratch folder, whole-file writes, the module settings of a
// benchmark run and the table of figures that the ratio reporter prints at the end.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The folder of this run (under TMPDIR, else /tmp), created on first use and removed at exit.
const std::string& Folder();
std::string PathIn(const std::string& name);

void WriteFile(const std::string& path, const std::string& bytes);
int64_t FileSize(const std::string& path);

// A job list of explicit lines in the run's folder, written once: LOAD lines with a comment and
// COPY lines with a channel argument and a remark, in turn; program numbers of `digits` digits.
std::string WriteExplicitJobList(const std::string& name, int lines, int digits);

// TempDirectory and ListingFilePath in the run's folder; the other settings as given.
void UseSettings(bool skipExistenceCheck, bool machineSwitch);

// One figure of the README: the benchmark, the baseline it is divided by, and the goal.
struct Figure {
    const char* title;
    const char* measured;  // benchmark names as Google Benchmark reports them
    const char* baseline;
    double goal;  // at most this ratio; 0 when there is none
};
void AddFigure(const Figure& figure);

// Heap allocations (malloc, calloc, realloc, operator new) since the counter was started.
void StartCountingAllocations();
uint64_t StopCountingAllocations();

}  // namespace bench
