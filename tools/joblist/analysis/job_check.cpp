#include "analysis/job_check.h"

#include <algorithm>
#include <optional>

#include "analysis/job_pieces.h"
#include "analysis/reading_warnings.h"
#include "analysis/session.h"
#include "host/host.h"
#include "host/temporary_file.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

// check stops after so many faulty lines of one job list, or once its copies of the rest would
// exceed the larger of 1 GiB and four times the file: each faulty line costs a copy of the file.
constexpr size_t kMaxFaults = 100;
constexpr long long kCopyBudget = 1LL << 30;

// check's own look at each line past the blanked ones (its later runs read them again): the
// reading warnings of its piece, and the line kept for a view.
class CheckedLines : public LineSink {
  public:
    CheckedLines(ReadingChecks& reading, KeptLines* kept, long long after)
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

}  // namespace

// Runs the job list through the library; after each faulty line k, again with lines 1..k made
// empty, so the library itself judges every line and counts them as before.
CheckedFile CheckJobList(Host& host, const JobListFile& jobList, const KnownNames& known) {
    CheckedFile checked;
    size_t unboundSelects = 0;
    // The reading checks look at the lines as the runs read them: the file is read once.
    ReadingChecks reading(jobList.name, checked.diagnostics, checked.warningsLeftOut);
    long long size = 0;
    KindOf(jobList.path, &size);
    long long budget = std::max(kCopyBudget, 4 * size), copied = 0;
    long long blanked = 0;
    LinePlace next;  // where the line after the blanked ones stands
    while (true) {
        std::optional<TemporaryFile> rest;
        if (blanked > 0) {
            rest.emplace("check");
            if (rest->Path().empty() || !WriteContentAfter(jobList.path, blanked, rest->Stream()) ||
                !rest->Close()) {
                host.messages.Error("cannot write a temporary copy of " + jobList.name);
                checked.finalResult = JOB_JOBLIST_UNOPENABLE;
                break;
            }
        }
        const std::string& path = rest ? rest->Path() : jobList.path;
        CoreRunRequest request;
        request.jobListPath = path;
        request.blankedLines = blanked;
        request.first = next;
        request.name = kCheckCommandFileName;
        request.callType = kDefaultCallType;
        request.mode = host.options.mode;
        request.directory = host.options.defaultDirectory;
        request.commandTexts = ShowsLines(host.options);
        RecordedRun run;
        CheckedLines lines(reading, ShowsLines(host.options) ? &checked.lines : nullptr, blanked);
        RecordRun(host, jobList.name, request, KeptWarnings(checked.diagnostics), run, &lines,
                  false);
        if (!run.made) {
            checked.finalResult = JOB_COMMANDFILE_UNOPENABLE;
            break;
        }
        unboundSelects += run.unboundSelects;
        checked.warningsLeftOut += run.leftOut;
        checked.diagnostics.insert(checked.diagnostics.end(), run.warnings.begin(),
                                   run.warnings.end());
        next = run.core.next;
        SessionOutcome outcome{run.core.result, run.core.libraryLine, run.core.lines};
        checked.finalResult = outcome.result;
        if (!IsLineFault(outcome.result))
            break;
        std::optional<JobPiece> piece = PieceAt(jobList.path, outcome.lines);
        JobDiagnostic fault =
            FaultDiagnostic(jobList.name, outcome, piece, known, host.options.defaultDirectory);
        checked.diagnostics.push_back(fault);
        checked.faultyLines.push_back(
            FaultyLine{outcome.result, outcome.libraryLine, outcome.lines, piece, fault});
        ++checked.faults;
        // A fault at or before the blanked lines would repeat for ever; the file changed under us.
        if (!piece || outcome.lines <= blanked || !PieceAt(jobList.path, outcome.lines + 1))
            break;
        copied += size;
        if (checked.faults == kMaxFaults || copied > budget) {
            checked.stoppedAt = "checking stopped after " + std::to_string(checked.faults) +
                                " faulty lines; the lines after line " +
                                std::to_string(piece->fileLine) + " were not checked";
            break;
        }
        blanked = outcome.lines;
    }
    WarnUnboundSelects(host, unboundSelects);
    SortByPlace(checked.diagnostics);
    checked.warnings =
        size_t(std::count_if(checked.diagnostics.begin(), checked.diagnostics.end(),
                             [](const auto& d) { return d.severity == Severity::kWarning; })) +
        checked.warningsLeftOut;
    return checked;
}

CheckedFile CheckJobList(Host& host, const std::string& name, const std::string& path) {
    return CheckJobList(host, JobListFile{name, path, nullptr, ""}, ReadKnownNames(host));
}

}  // namespace joblist_tool
