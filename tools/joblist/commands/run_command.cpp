// run: the job list interpreted as the panel's program manager calls the library, step by step,
// and the CommandFile it wrote, or the analysis of its lines in the form asked for.
#include "analysis/session.h"
#include "commands/commands.h"
#include "commands/session_report.h"
#include "host/host.h"

namespace joblist_tool {

int RunCommand(Host& host) {
    std::vector<JobListFile> files;
    if (int status = OpenJobLists(host, files); status != kExitSuccess)
        return status;
    const JobListFile& jobList = files[0];
    std::string name = CommandFileName(host, jobList);
    std::string commandFile = CommandFilePath(host.settings, name);
    if (int status = SeedCommandFile(host, commandFile); status != kExitSuccess)
        return status;
    SessionOutcome outcome = InterpretJobList(host, jobList.path, host.options.callType, name);
    CoreRunRequest request;
    request.jobListPath = jobList.path;
    request.name = name;
    request.callType = host.options.callType;
    request.mode = host.options.mode;
    request.directory = host.options.defaultDirectory;
    request.ownFolder = true;
    // The texts and the services' answers only for a view that shows them.
    request.commandTexts = request.questions = ShowsLines(host.options);
    return ReportSession(host, "run", jobList, outcome, false, commandFile, request);
}

}  // namespace joblist_tool
