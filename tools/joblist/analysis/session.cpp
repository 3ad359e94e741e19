/*
 * Drives the loaded library over a job list, then lets the command's own core repeat the run and
 * uses the line analysis only when both runs agree. The core's records pass through the line
 * warnings, then a tally, then an optional sink that feeds the reading checks and the kept lines.
 * AnalyseSession joins these results: it settles the line count first, compares the runs, merges
 * the warnings, adds the fault and sorts by place. RecordedRun is the shared state that the tally
 * and the warnings fill while the core runs.
 */
#include "analysis/session.h"

#include <algorithm>

#include "analysis/job_pieces.h"
#include "analysis/line_tokens.h"
#include "analysis/line_warnings.h"
#include "analysis/reading_warnings.h"
#include "analysis/warning_table.h"
#include "host/host.h"
#include "joblist.h"
#include "support/counts.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

// Counts what the records tell beyond the warnings of single lines.
class RunTally : public LineSink {
  public:
    explicit RunTally(RecordedRun& run, LineSink* next) : run_(run), next_(next) {}
    void Line(const LineRecord& record) override {
        if (record.Has(LineNote::kNoNcVariableService))
            ++run_.unboundSelects;
        if (IsLineFault(record.result))
            run_.faultyPiece = record.piece;
        run_.commandLines += record.commandLines;
        if (record.Has(LineNote::kOtherWorkpiece)) {
            // The old count is tested, so only the first such record is copied, while the count
            // goes on for the rest.
            if (run_.otherWorkpiece++ == 0)
                run_.firstOther = record;
            // Cuts the program name off at the last backslash; a path without one is kept whole,
            // since rfind then gives npos.
            std::string directory = record.path.substr(0, record.path.rfind('\\'));
            auto& seen = run_.otherDirectories;
            // At most three different directories are kept, which bounds both this search and the
            // note that lists them.
            if (seen.size() < 3 && std::find(seen.begin(), seen.end(), directory) == seen.end())
                seen.push_back(directory);
        }
        if (next_ != nullptr)
            next_->Line(record);
    }

  private:
    RecordedRun& run_;
    LineSink* next_;
};

// The analysis holds only when the core ran as the loaded library did: same result, same lines,
// the same command lines written.
bool AgreesWithLibrary(Host& host, const RecordedRun& run, const SessionOutcome& outcome,
                       const std::string& commandFile) {
    // Silent here: either no run was tried, or RecordRun has already told why it failed.
    if (!run.made)
        return false;
    // The file is read last, only when result and line count already match.
    bool same = run.core.result == outcome.result && run.core.lines == outcome.lines &&
                FileEndsWith(NativePath(commandFile), run.core.commandFile);
    if (!same) {
        host.messages.Warn(
            "no analysis of the lines: the loaded library ran otherwise than the command's own "
            "core (" +
            std::to_string(outcome.result) + " after " + LineCount(outcome.lines) + " against " +
            std::to_string(run.core.result) + " after " + LineCount(run.core.lines) + ")");
    }
    return same;
}

// The scan wrote nothing, and it had SELECT lines: none of them is of the workpiece directory.
void WarnNoWorkpieceMatch(const JobListFile& jobList, const std::string& workpiece,
                          RecordedRun& run) {
    if (run.commandLines != 0 || !run.firstOther)
        return;
    std::string named;
    for (const std::string& directory : run.otherDirectories)
        named += (named.empty() ? "" : ", ") + directory;
    const LineRecord& first = *run.firstOther;
    JobLineTokens tokens;
    LocateJobLineTokens(first.piece.text.c_str(), &tokens);
    // Points at the second token, or at the line's start when there is only one. Offsets count
    // from 0 and columns from 1, so offset 7 in a piece whose firstColumn is 1 gives column 8.
    size_t offset = tokens.count > 1 ? tokens.offsets[1] : 0;
    JobDiagnostic warning =
        WarningAt(Warning::kNoWorkpieceMatch, jobList.name,
                  first.piece.fileLine != 0 ? first.piece.fileLine : size_t(first.line),
                  first.piece.firstColumn + offset, {workpiece});
    warning.endColumn = first.piece.firstColumn + TokenEnd(first.piece.text, offset);
    warning.notes.push_back(WarningMessage(Warning::kWorkpieceNamed, {named}));
    run.warnings.push_back(std::move(warning));
}

}  // namespace

SessionOutcome InterpretJobList(Host& host, const std::string& path, int callType,
                                const std::string& name) {
    // The session takes a writable char pointer, so the copy has to live until StepThrough
    // returns.
    std::vector<char> directory = WritableDirectory(host.options.defaultDirectory);
    return StepThrough(host.library.interpretJob, host.FileService(), callType, host.options.mode,
                       path.c_str(), directory.data(), name.c_str());
}

// Whether a view shows the lines of the analysis.
bool ShowsLines(const Options& options) {
    return options.json || options.explain || options.format == OutputFormat::kHtml;
}

size_t KeptWarnings(const std::vector<JobDiagnostic>& diagnostics) {
    return size_t(std::count_if(diagnostics.begin(), diagnostics.end(),
                                [](const auto& d) { return d.severity != Severity::kError; }));
}

void RecordRun(Host& host, const std::string& name, const CoreRunRequest& request,
               size_t warningsBefore, RecordedRun& run, LineSink* keep, bool again,
               size_t keptWarnings, const CodeFilter* filter) {
    // The tally is built first because the warnings hold a pointer to it and hand the records on
    // through it to `keep`.
    RunTally tally(run, keep);
    LineWarnings warnings(name, run.warnings, warningsBefore, run.leftOut, &tally, keptWarnings,
                          filter);
    host.messages.Mute(again);
    run.made = RunRecordedCore(host, request, warnings, run.core, run.error);
    // Unmuted before the check below, so that a failed set-up is still reported on a repeated run.
    host.messages.Mute(false);
    if (!run.made)
        host.messages.Warn("no analysis of the lines: " + run.error);
}

void WarnUnboundSelects(Host& host, size_t unboundSelects) {
    if (unboundSelects == 0)
        return;
    std::string lines =
        unboundSelects == 1 ? "1 SELECT line" : std::to_string(unboundSelects) + " SELECT lines";
    // Where the NC variables named could not be offered, the warning at set-up said why.
    std::string hint = host.ncVariablesNotOffered.empty() ? " (--nc-variables)" : "";
    host.messages.Warn(
        "the panel tests channels (IgnoreMissingProgramAndChan) and no NC variable service "
        "answers for their NCs" +
        hint + ": the library leaves " + lines + " out");
}

SessionFindings AnalyseSession(Host& host, const JobListFile& jobList, SessionOutcome outcome,
                               bool unwrapLines, const std::string& commandFile,
                               const CoreRunRequest& request) {
    SessionFindings found;
    std::vector<JobDiagnostic> diagnostics;
    size_t leftOut = 0;
    // The reading warnings of the pieces the core's run reads: the job list is read once more,
    // by the reading checks themselves, only when the library wrote no CommandFile to compare.
    size_t keptWarnings = KeptCount(host.options.warningsKept);
    // The checks hold references to `diagnostics` and `leftOut`, so both must outlive them, and
    // what they find lands there directly.
    ReadingChecks reading(jobList.name, diagnostics, leftOut, keptWarnings);
    RecordedRun& run = found.run;
    run.lines = KeptLines(KeptCount(host.options.linesKept));
    if (WroteCommandFile(outcome.result)) {
        // Records count from 1, so an `after` of 0 lets every line through; without a view no line
        // is kept.
        ReadLines lines(reading, ShowsLines(host.options) ? &run.lines : nullptr, 0);
        RecordRun(host, jobList.name, request, 0, run, &lines, true, keptWarnings);
    }
    // A run that could not be made failed before its first line, so reading the pieces here does
    // not report any warning twice.
    long long pieces = run.made ? run.core.lines : ReadPieces(jobList.path, reading);
    // Must come before the comparison, which needs the full count: 70000 lines, for example, leave
    // 4464 in a 16-bit counter.
    if (unwrapLines)
        outcome.lines = UnwrappedCount(outcome.libraryLine, pieces);
    bool agrees = AgreesWithLibrary(host, run, outcome, commandFile);
    if (agrees) {
        WarnUnboundSelects(host, run.unboundSelects);
        if (request.scan)
            WarnNoWorkpieceMatch(jobList, request.directory, run);
        // The core's line warnings and their overflow count join only on agreement; the reading
        // warnings stay either way, as they depend on the job list's text alone.
        leftOut += run.leftOut;
        diagnostics.insert(diagnostics.end(), run.warnings.begin(), run.warnings.end());
        found.analysed = true;
    }
    if (IsLineFault(outcome.result)) {
        // The faulty line's text is its record's, when the core read the same lines.
        std::optional<JobPiece> piece =
            agrees ? run.faultyPiece : PieceAt(jobList.path, outcome.lines);
        FaultyLine fault{outcome.result, outcome.libraryLine, outcome.lines, piece, {}};
        fault.diagnostic = FaultDiagnostic(jobList.name, outcome, fault.piece, ReadKnownNames(host),
                                           request.directory);
        // The library read no further than the faulty line.
        size_t faultLine = fault.diagnostic.line;
        diagnostics.erase(
            std::remove_if(diagnostics.begin(), diagnostics.end(),
                           [&](const JobDiagnostic& d) { return d.line > faultLine; }),
            diagnostics.end());
        // Added after the removal and before the sort, which puts the fault among the warnings by
        // its place; `fault` is moved from only afterwards.
        diagnostics.push_back(fault.diagnostic);
        found.fault = std::move(fault);
    }
    SortByPlace(diagnostics);
    found.outcome = outcome;
    found.diagnostics = std::move(diagnostics);
    found.leftOut = leftOut;
    return found;
}

}  // namespace joblist_tool
