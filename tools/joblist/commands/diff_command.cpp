// diff: two runs, each as run makes it, and the command lines only one of them writes. The
// library's state is the module's, so the sides never share a load: each side sets up a host of
// its own (its panel, drive and NC variables, its private folder, its load of the library and
// the command's own core), runs, keeps what the diff needs as plain data and is torn down, the
// library unloaded, before the next side is set up.
#include "analysis/command_diff.h"
#include "analysis/session.h"
#include "commands/commands.h"
#include "commands/session_report.h"
#include "host/host.h"
#include "support/result_codes.h"
#include "views/diff_view.h"
#include "views/page_reporter.h"
#include "views/text_view.h"

namespace joblist_tool {
namespace {

// A side's options: the common ones, the old side's own where given, and what a run that keeps
// every line needs.
Options SideOptions(const Options& common, const std::string& jobList, bool old) {
    Options side = common;
    side.command = "run";
    side.arguments = {jobList};
    if (old && !common.oldPanel.empty())
        side.panel = common.oldPanel;
    if (old && !common.oldDrive.empty())
        side.drive = common.oldDrive;
    if (old && !common.oldNcVariables.empty())
        side.ncVariables = common.oldNcVariables;
    side.explain = true;  // the records with their command lines
    side.json = false;
    side.format = OutputFormat::kText;
    side.linesKept = 0;  // every line: a diff of part of a CommandFile would mislead
    return side;
}

// Runs one side; an exit status other than kExitSuccess when it cannot be compared, told on
// stderr.
int RunSide(const Options& options, bool pageWanted, DiffSide& side, PageSource& source,
            std::string& error) {
    Host host(options);
    int status = SetUpHost(host);
    if (status != kExitSuccess) {
        error = host.messages.LastError();
        return status;
    }
    std::vector<JobListFile> files;
    if (int opened = OpenJobLists(host, files); opened != kExitSuccess) {
        error = host.messages.LastError();
        return opened;
    }
    const JobListFile& jobList = files[0];
    std::string name = CommandFileName(host, jobList);
    std::string commandFile = CommandFilePath(host.settings, name);
    SessionOutcome outcome = InterpretJobList(host, jobList.path, options.callType, name);
    CoreRunRequest request;
    request.jobListPath = jobList.path;
    request.name = name;
    request.callType = options.callType;
    request.mode = options.mode;
    request.directory = options.defaultDirectory;
    request.ownFolder = true;
    request.questions = false;
    SessionFindings found = AnalyseSession(host, jobList, outcome, false, commandFile, request);
    int result = found.outcome.result;
    if (SessionStatus(result) == kExitSetup) {
        error = jobList.name + ": " + ResultMeaning(result) + " (" + std::to_string(result) + ")";
        host.messages.Error(error);
        return kExitSetup;
    }
    if (!found.analysed) {
        error = jobList.name + ": which job line wrote each command line is not known";
        host.messages.Error(error);
        return kExitSetup;
    }
    // The fault is the side's own finding: what the diff shows follows from it.
    if (found.fault)
        std::fputs(GccText(found.fault->diagnostic).c_str(), stderr);
    side.jobList = jobList.name;
    side.panel = options.panel;
    side.drive = options.drive;
    side.ncVariables = options.ncVariables;
    side.result = result;
    side.fault = found.fault;
    side.lines = WrittenLines(found.run.lines, jobList.name);
    side.summary = SummariseByNc(found.run.lines);
    // A page names what each side was made from, which goes with the side's host.
    if (pageWanted)
        source = SourceOfPage(host);
    return kExitSuccess;
}

}  // namespace

int DiffCommand(Host& host) {
    const Options& options = host.options;
    const std::string& oldJob = options.arguments[0];
    const std::string& newJob = options.arguments.size() > 1 ? options.arguments[1] : oldJob;
    if (oldJob == "-" && newJob == "-") {
        host.messages.Error("standard input (-) can be read only once: it can be one side only");
        if (options.json)
            PrintDiffError(kExitUsage, host.messages.LastError());
        return kExitUsage;
    }
    Options oldOptions = SideOptions(options, oldJob, true);
    Options newOptions = SideOptions(options, newJob, false);
    DiffSide before, after;
    PageSource sources[2];
    bool page = options.format == OutputFormat::kHtml;
    std::string error;
    int status = RunSide(oldOptions, page, before, sources[0], error);
    if (status == kExitSuccess)
        status = RunSide(newOptions, page, after, sources[1], error);
    if (status != kExitSuccess) {
        if (options.json)
            PrintDiffError(status, error);
        return status;
    }
    JobListDiff diff = DiffRuns(std::move(before), std::move(after));
    status = diff.equal ? kExitSuccess : kExitFault;
    if (options.format == OutputFormat::kJson)
        PrintDiffJson(diff, status, stdout);
    else if (options.format == OutputFormat::kHtml)
        PrintDiffPage(diff, sources, status, stdout);
    else
        PrintDiffText(diff, stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", DiffConclusion(diff).c_str());
    return status;
}

}  // namespace joblist_tool
