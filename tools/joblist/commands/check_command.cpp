// check: every job list judged line by line by the library, its findings reported in the form
// asked for.
#include <memory>

#include "analysis/job_analysis.h"
#include "analysis/session.h"
#include "commands/check_fix.h"
#include "commands/check_watch.h"
#include "commands/commands.h"
#include "host/host.h"
#include "views/report_words.h"
#include "views/reporters.h"

namespace joblist_tool {

namespace {

// One complete check, run directly or once per watch round. The reporter is called in a fixed
// order: CheckBegin, CheckFile for each job list, then CheckEnd.
int CheckOnce(Host& host) {
    std::vector<JobListFile> files;
    if (int status = OpenJobLists(host, files, true); status != kExitSuccess)
        return status;
    // Read once and shared by the analyses of all the job lists, those repeated by --fix included.
    KnownNames known = ReadKnownNames(host);
    std::unique_ptr<Reporter> reporter = MakeReporter(host.options);
    std::vector<std::string> names;
    for (const JobListFile& jobList : files)
        names.push_back(jobList.name);
    reporter->CheckBegin(host, names);
    int status = kExitSuccess;
    std::vector<std::string> failures;
    for (const JobListFile& jobList : files) {
        // A job list that cannot be read is told in its turn; the others are checked all the
        // same, and the exit status says at the end that one was missing.
        if (!jobList.unreadable.empty()) {
            failures.push_back(JobListMessage(jobList.name, jobList.unreadable));
            status = CheckEndStatus(status, kUnreadableJobListStatus);
            // There is no analysis to pass here, so a reporter has to accept a null one.
            reporter->CheckFile(host,
                                {jobList.name, nullptr, kUnreadableJobListStatus, failures.back()});
            continue;
        }
        AnalysisRequest request;
        request.name = jobList.name;
        request.path = jobList.path;
        request.mode = host.options.mode;
        request.defaultDirectory = host.options.defaultDirectory;
        request.keptLines = ShowsLines(host.options) ? KeptCount(host.options.linesKept) : 0;
        request.keptWarnings = KeptCount(host.options.warningsKept);
        request.filter = {host.options.selectCodes, host.options.ignoreCodes};
        JobListAnalysis checked = AnalyseJobList(host, request, known);
        // Comes after the first analysis, whose diagnostics the edits are planned from. FixJobList
        // replaces `checked`, so the warning, status and report below describe the file as
        // rewritten.
        if (host.options.fix) {
            FixOutcome fixed = FixJobList(host, *reporter, jobList, request, known, checked);
            if (!fixed.failure.empty())
                failures.push_back(fixed.failure);
            // A failed rewrite raises the overall status but doesn't end the loop; the job list is
            // still reported, from the last analysis made.
            status = std::max(status, fixed.status);
        }
        if (!checked.stoppedAt.empty())
            host.messages.Warn(JobListMessage(jobList.name, checked.stoppedAt));
        int fileStatus =
            CheckStatus(checked.finalResult, {checked.faults, checked.warnings, checked.notes},
                        host.options.failOn);
        std::string failure;
        // Only an unusable job list or CommandFile gets a failure text; ordinary findings reach
        // the reporter inside the analysis.
        if (fileStatus == kExitSetup) {
            failure = UnusableMessage(jobList.name, checked.finalResult,
                                      CommandFilePath(host.settings, kCheckCommandFileName));
            failures.push_back(failure);
        }
        // The status can only rise: job lists ending 1, 3 and 0 leave it at 3.
        status = CheckEndStatus(status, fileStatus);
        // `checked` lives for this iteration only, so a reporter must not keep the pointer for
        // CheckEnd.
        reporter->CheckFile(host, {jobList.name, &checked, fileStatus, failure});
    }
    reporter->CheckEnd(host, status, failures);
    return status;
}

}  // namespace

// With --watch, CheckOnce runs on a new host each round and its status is dropped; the command
// returns only when watching fails.
int CheckCommand(Host& host) {
    return host.options.watch ? WatchChecks(host, CheckOnce) : CheckOnce(host);
}

}  // namespace joblist_tool
