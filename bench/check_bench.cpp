// Figure 6: what `joblist check` adds to the library's own session over a clean job list of
// 1,000,000 lines: the session recorded line by line (line_recorder.h), each record's piece (the
// library's own read) through the reading checks (reading_warnings.cpp) and its notes
// made warnings (line_warnings.cpp), all of it the command's own code; against the session alone.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "analysis/line_recorder.h"
#include "analysis/line_warnings.h"
#include "analysis/reading_warnings.h"
#include "bench_support.h"
#include "joblist.h"
#include "joblist/fused_line.h"
#include "listed_file_service.h"

namespace {

constexpr int kCheckLines = 1000000;

bench::ListedFileService gCheckService;

const std::string& CheckJobList() {
    static const std::string path = bench::WriteExplicitJobList("check.job", kCheckLines, 6);
    return path;
}

// The session as check runs it: an open call, then step calls in select mode until the end.
bool RunCheckSession(const std::string& jobList) {
    char directory[128] = "\\MPF.DIR";
    int16_t line = 0;
    int16_t result = InterpretJob(&gCheckService, 0, JOB_MODE_SELECT, jobList.c_str(), directory,
                                  "CHECK", &line);
    while (result == JOB_DONE) {
        result = InterpretJob(&gCheckService, JOB_CALL_STEP, JOB_MODE_SELECT, jobList.c_str(),
                              directory, "CHECK", &line);
    }
    return result == JOB_END;
}

// The reading checks of each record's piece, as check's own sink makes them.
class ReadingSink : public joblist_tool::LineSink {
  public:
    explicit ReadingSink(joblist_tool::ReadingChecks& checks) : checks_(checks) {}
    void Line(const joblist_tool::LineRecord& record) override {
        checks_.Piece(record.piece, record.line);
    }

  private:
    joblist_tool::ReadingChecks& checks_;
};

void BM_CheckJobList(benchmark::State& state) {
    bench::UseSettings(true, false);
    const std::string& jobList = CheckJobList();
    for (auto _ : state) {
        std::vector<joblist_tool::JobDiagnostic> diagnostics;
        size_t leftOut = 0;
        // What check's sink chain does with each record: the reading checks of its piece, then
        // the warnings of its notes (a note per channel argument where machine-switch mode is
        // off, which check would tell).
        std::vector<joblist_tool::JobDiagnostic> readingDiagnostics;
        joblist_tool::ReadingChecks reading("check.job", readingDiagnostics, leftOut);
        ReadingSink pieces(reading);
        joblist_tool::LineWarnings warnings("check.job", diagnostics, 0, leftOut, &pieces);
        joblist_tool::LineRecorder recorder(false, warnings);
        gJobObserver = &recorder;
        bool ended = RunCheckSession(jobList);
        gJobObserver = nullptr;
        if (recorder.Lines() != kCheckLines || !readingDiagnostics.empty() || !ended)
            state.SkipWithError("the check did not read a clean job list to its end");
    }
}
BENCHMARK(BM_CheckJobList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckJobList_Session(benchmark::State& state) {
    bench::UseSettings(true, false);
    const std::string& jobList = CheckJobList();
    for (auto _ : state) {
        if (!RunCheckSession(jobList))
            state.SkipWithError("the session did not end with 0");
    }
}
BENCHMARK(BM_CheckJobList_Session)->Unit(benchmark::kMillisecond)->UseRealTime();

// For reference: the session with every line through the passes, as a session that a recorder
// observes runs it (the fused path, joblist/fused_line.h, tells an observer nothing).
void BM_CheckJobList_SessionPasses(benchmark::State& state) {
    bench::UseSettings(true, false);
    const std::string& jobList = CheckJobList();
    gFusedLines.enabled = false;
    for (auto _ : state) {
        if (!RunCheckSession(jobList))
            state.SkipWithError("the session did not end with 0");
    }
    gFusedLines.enabled = true;
}
BENCHMARK(BM_CheckJobList_SessionPasses)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kFigures = [] {
    bench::AddFigure({"6. check, 1,000,000 lines / the library's session",
                      "BM_CheckJobList/real_time", "BM_CheckJobList_Session/real_time", 1.3});
    bench::AddFigure({"6. for reference: the same / the session through the passes",
                      "BM_CheckJobList/real_time", "BM_CheckJobList_SessionPasses/real_time", 0});
    return true;
}();

}  // namespace
