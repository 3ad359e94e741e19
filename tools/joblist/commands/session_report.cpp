/*
 * Names the CommandFile of a library session, prepares it and turns the finished session into the
 * report the user sees. Seeding has to come before the library runs, since it puts earlier content
 * in place for an appending call; reporting comes after, copying the result out to --output and
 * handing the findings to a reporter, whose return value becomes the exit status.
 */
#include "commands/session_report.h"

#include "host/host.h"
#include "joblist.h"
#include "support/file_kind.h"
#include "views/report_words.h"
#include "views/reporters.h"

namespace joblist_tool {
namespace {

// Only the last extension goes, and a leading dot is no extension: "jobs/a.b.job" gives "a.b",
// ".job" stays ".job".
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Where the CommandFile stays after the run, as shown to the user: --output, else the panel's
// TempDir when the run wrote there; empty when it goes with the private folder.
std::string KeptCommandFile(const Host& host, const std::string& commandFile) {
    if (!host.options.output.empty())
        return host.options.output;
    return host.PrivateTemp() ? "" : NativePath(commandFile);
}

bool AppendsToCommandFile(int callType) {
    return callType >= JOB_CALL_APPEND_CURRENT && callType <= JOB_CALL_OPEN_MAX;
}

}  // namespace

std::string CommandFileName(const Host& host, const JobListFile& jobList) {
    if (!host.options.name.empty())
        return host.options.name;
    return jobList.copy ? "stdin" : BaseName(jobList.name);
}

int SeedCommandFile(Host& host, const std::string& commandFile) {
    const std::string& output = host.options.output;
    // With no regular file at --output there is nothing to append to, which counts as success: the
    // run goes ahead unseeded.
    if (output.empty() || !host.PrivateTemp() || !AppendsToCommandFile(host.options.callType) ||
        KindOf(output) != EntryKind::kFile)
        return kExitSuccess;
    std::string reason;
    if (!CopyFileBytes(output, NativePath(commandFile), reason)) {
        host.messages.Error("cannot append to " + output + ": " + reason);
        return kExitSetup;
    }
    return kExitSuccess;
}

int ReportSession(Host& host, const char* command, const JobListFile& jobList,
                  const SessionOutcome& session, bool unwrapLines, const std::string& commandFile,
                  const CoreRunRequest& request) {
    SessionFindings found =
        AnalyseSession(host, jobList, session, unwrapLines, commandFile, request);
    // The outcome AnalyseSession hands back, not the session passed in, decides everything below.
    const SessionOutcome& outcome = found.outcome;
    SessionReport report;
    report.command = command;
    report.jobList = jobList.name;
    report.result = outcome.result;
    report.libraryLine = outcome.libraryLine;
    report.lines = outcome.lines;
    report.fault = std::move(found.fault);
    report.diagnostics = std::move(found.diagnostics);
    report.leftOut = found.leftOut;
    report.status = SessionStatus(outcome.result);
    if (report.status == kExitSetup) {
        report.failure = UnusableMessage(jobList.name, outcome.result, commandFile);
    }
    report.kept = KeptCommandFile(host, commandFile);
    std::string reason;
    // The copy stands last in the condition, so --output is left untouched after a setup failure
    // or when no CommandFile was written.
    if (report.failure.empty() && !host.options.output.empty() &&
        WroteCommandFile(outcome.result) &&
        !CopyFileBytes(NativePath(commandFile), host.options.output, reason)) {
        report.status = kExitSetup;
        report.failure = "cannot keep the CommandFile at " + host.options.output + ": " + reason;
        // KeptCommandFile had already named --output, which the failed copy cannot vouch for.
        report.kept.clear();
    }
    if (WroteCommandFile(outcome.result))
        report.commandFile = NativePath(commandFile);
    // Points into found, so found must outlive the reporter's call.
    report.analysis = found.analysed ? &found.run.lines : nullptr;
    return MakeReporter(host.options)->Session(host, report);
}

}  // namespace joblist_tool
