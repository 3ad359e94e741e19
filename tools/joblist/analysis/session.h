// The library's session over a job list, as the panel drives it, and the recorded run of the
// command's own core beside it: what run and scan report of a job list, and what check is made of.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/fault_reasons.h"
#include "analysis/line_record.h"
#include "analysis/reading_warnings.h"
#include "analysis/recorded_run.h"
#include "analysis/session_outcome.h"
#include "host/invocation.h"
#include "host/job_lists.h"

namespace joblist_tool {

struct Host;

// The library's session: the open call with the call type, then step calls until it ends.
SessionOutcome InterpretJobList(Host& host, const std::string& path, int callType,
                                const std::string& name);

// Whether a view shows the lines of the analysis.
bool ShowsLines(const Options& options);

// The core's run of a job list, with its warnings and, for a view, its lines.
struct RecordedRun {
    bool made = false;
    CoreOutcome core;
    std::vector<JobDiagnostic> warnings;
    size_t leftOut = 0;
    KeptLines lines;
    size_t unboundSelects = 0;  // SELECT lines left out for want of an NC variable service
    size_t commandLines = 0;
    // The scan: the SELECT lines of other directories, the first of them and their directories.
    size_t otherWorkpiece = 0;
    std::optional<LineRecord> firstOther;
    std::vector<std::string> otherDirectories;
    std::optional<JobPiece> faultyPiece;  // the piece of the line that ended the run with a fault
    std::string error;                    // why the run could not be made
};

// A run's own look at each line past the blanked ones (the analysis' later runs read them
// again): the reading warnings of its piece, and the line kept for a view.
class ReadLines : public LineSink {
  public:
    ReadLines(ReadingChecks& reading, KeptLines* kept, long long after)
        : reading_(reading), kept_(kept), after_(after) {}
    void Line(const LineRecord& record) override {
        if (record.line <= after_)
            return;
        reading_.Piece(record.piece, record.line);
        if (kept_ != nullptr)
            kept_->Line(record);
    }

  private:
    ReadingChecks& reading_;
    KeptLines* kept_;
    long long after_;
};

// The warnings counted against the kept ones: all but the errors.
size_t KeptWarnings(const std::vector<JobDiagnostic>& diagnostics);

// Runs the core on the request for the job list named `name`; the records go to `keep` as well,
// when given, and past `keptWarnings` (those found before included) a warning is only counted;
// one whose code `filter` does not keep is not reported.
// `again`: the library ran the same job list just before, and its services said what they had to
// say.
void RecordRun(Host& host, const std::string& name, const CoreRunRequest& request,
               size_t warningsBefore, RecordedRun& run, LineSink* keep, bool again,
               size_t keptWarnings = kKeptWarnings, const CodeFilter* filter = nullptr);

// Once for the run, before the lines' own warnings: every SELECT line is left out.
void WarnUnboundSelects(Host& host, size_t unboundSelects);

// What run and scan found: the library's session, its faulty line, and the analysis of the core's
// run of the same job list when the two agree.
struct SessionFindings {
    SessionOutcome outcome;                  // with the lines counted when asked to
    std::optional<FaultyLine> fault;         // the line that ended the session
    std::vector<JobDiagnostic> diagnostics;  // in the order of their places, the fault among them
    size_t leftOut = 0;                      // warnings only counted
    RecordedRun run;
    bool analysed = false;  // the lines of `run` are the session's
};

// `commandFile` is where the library wrote; with `unwrapLines` (a scan, which counts no lines of
// its own) the outcome's lines are the library's counter unwrapped by the lines read.
SessionFindings AnalyseSession(Host& host, const JobListFile& jobList, SessionOutcome outcome,
                               bool unwrapLines, const std::string& commandFile,
                               const CoreRunRequest& request);

}  // namespace joblist_tool
