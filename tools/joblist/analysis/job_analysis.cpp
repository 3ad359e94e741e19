#include "analysis/job_analysis.h"

#include <algorithm>
#include <memory>

#include "analysis/job_pieces.h"
#include "analysis/reading_warnings.h"
#include "analysis/session.h"
#include "analysis/warning_table.h"
#include "host/host.h"
#include "host/temporary_file.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

// The analysis stops after so many faulty lines of one job list, or once its copies of the rest
// would exceed the larger of 1 GiB and four times the file: each faulty line costs a copy.
constexpr size_t kMaxFaults = 100;
constexpr long long kCopyBudget = 1LL << 30;
// The most room made at once for the records kept.
constexpr long long kMostRoomMade = 256LL << 20;

}  // namespace

JobListAnalysis AnalyseJobList(Host& host, const AnalysisRequest& request,
                               const KnownNames& known) {
    JobListAnalysis analysis;
    analysis.lines = KeptLines(request.keptLines);
    analysis.keptWarnings = request.keptWarnings;
    size_t unboundSelects = 0;
    // The reading checks look at the lines as the runs read them: the file is read once.
    ReadingChecks reading(request.name, analysis.diagnostics, analysis.warningsLeftOut,
                          request.keptWarnings, &request.filter);
    size_t found = 0;  // every faulty line, reported or not
    long long size = 0;
    KindOf(request.path, &size);
    // A line's record keeps its text, its path and its command lines: some three and a half
    // times its bytes, and room is made for five, up to 256 MiB (a longer job list's records
    // make theirs as they come, where a process of 32 bits could not make it at once).
    if (request.keptLines > 0 && request.lines > 0)
        analysis.lines.Reserve(request.lines, size_t(std::min(5 * size, kMostRoomMade)));
    long long budget = std::max(kCopyBudget, 4 * size), copied = 0;
    long long blanked = 0;
    LinePlace next;  // where the line after the blanked ones stands
    // The copy of the rest that the next run reads; each is written from the one before, so that
    // the job list itself is read twice at most.
    std::unique_ptr<TemporaryFile> rest;
    while (true) {
        const std::string& path = rest ? rest->Path() : request.path;
        CoreRunRequest core;
        core.jobListPath = path;
        core.blankedLines = blanked;
        core.first = next;
        core.name = kCheckCommandFileName;
        core.callType = kDefaultCallType;
        core.mode = request.mode;
        core.directory = request.defaultDirectory;
        core.commandTexts = request.keptLines > 0;
        core.questions = request.keptLines > 0 && request.questions;
        core.abandoned = request.abandoned;
        RecordedRun run;
        ReadLines lines(reading, request.keptLines > 0 ? &analysis.lines : nullptr, blanked);
        RecordRun(host, request.name, core, KeptWarnings(analysis.diagnostics), run, &lines, false,
                  request.keptWarnings, &request.filter);
        if (!run.made) {
            analysis.finalResult = JOB_COMMANDFILE_UNOPENABLE;
            analysis.unanalysed = run.error;
            break;
        }
        if (run.core.result == JOB_CLOSED && request.abandoned) {
            analysis.finalResult = JOB_CLOSED;
            analysis.abandonedAfter = run.core.lines;
            return analysis;
        }
        unboundSelects += run.unboundSelects;
        analysis.warningsLeftOut += run.leftOut;
        analysis.diagnostics.insert(analysis.diagnostics.end(), run.warnings.begin(),
                                    run.warnings.end());
        next = run.core.next;
        SessionOutcome outcome{run.core.result, run.core.libraryLine, run.core.lines};
        analysis.finalResult = outcome.result;
        if (!IsLineFault(outcome.result))
            break;
        const std::optional<JobPiece>& piece = run.faultyPiece;
        JobDiagnostic fault =
            FaultDiagnostic(request.name, outcome, piece, known, request.defaultDirectory);
        if (request.filter.Keeps(fault.code)) {
            analysis.diagnostics.push_back(fault);
            analysis.faultyLines.push_back(
                FaultyLine{outcome.result, outcome.libraryLine, outcome.lines, piece, fault});
            ++analysis.faults;
        }
        ++found;
        // A fault at or before the blanked lines would repeat for ever.
        if (!piece || outcome.lines <= blanked)
            break;
        if (found == kMaxFaults || copied + size > budget) {
            if (PieceAt(path, outcome.lines + 1))
                analysis.stoppedAt = "checking stopped after " + std::to_string(found) +
                                     " faulty lines; the lines after line " +
                                     std::to_string(piece->fileLine) + " were not checked";
            break;
        }
        auto following = std::make_unique<TemporaryFile>("check");
        long long after = following->Path().empty()
                              ? -1
                              : WriteContentAfter(path, outcome.lines, following->Stream());
        if (after < 0 || !following->Close()) {
            host.messages.Error("cannot write a temporary copy of " + request.name);
            analysis.finalResult = JOB_JOBLIST_UNOPENABLE;
            break;
        }
        if (after == 0)  // the faulty line was the last
            break;
        copied += size;
        rest = std::move(following);
        blanked = outcome.lines;
    }
    if (request.filter.Keeps(KindOf(Warning::kChannelNotAssigned).code))
        WarnUnboundSelects(host, unboundSelects);
    SortByPlace(analysis.diagnostics);
    analysis.warnings =
        size_t(std::count_if(analysis.diagnostics.begin(), analysis.diagnostics.end(),
                             [](const auto& d) { return d.severity == Severity::kWarning; })) +
        analysis.warningsLeftOut;
    analysis.notes =
        size_t(std::count_if(analysis.diagnostics.begin(), analysis.diagnostics.end(),
                             [](const auto& d) { return d.severity == Severity::kNote; }));
    return analysis;
}

JobListAnalysis AnalyseJobList(Host& host, const std::string& name, const std::string& path,
                               size_t keptLines, bool questions, size_t keptWarnings,
                               const Abandoned& abandoned, size_t lines) {
    AnalysisRequest request;
    request.name = name;
    request.path = path;
    request.mode = host.options.mode;
    request.defaultDirectory = host.options.defaultDirectory;
    request.keptLines = keptLines;
    request.questions = questions;
    request.keptWarnings = keptWarnings;
    request.abandoned = abandoned;
    request.lines = lines;
    return AnalyseJobList(host, request, ReadKnownNames(host));
}

}  // namespace joblist_tool
