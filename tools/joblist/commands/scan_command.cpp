// scan: ScanJobForSelects for one workpiece directory, and the SELECT lines it wrote.
#include <algorithm>

#include "analysis/session.h"
#include "commands/commands.h"
#include "commands/session_report.h"
#include "host/host.h"

namespace joblist_tool {

int ScanCommand(Host& host) {
    if (host.options.workpiece.empty()) {
        host.messages.Error("scan needs --workpiece DIR; see joblist scan --help");
        return kExitUsage;
    }
    std::vector<JobListFile> files;
    if (int status = OpenJobLists(host, files); status != kExitSuccess)
        return status;
    const JobListFile& jobList = files[0];
    std::string name = CommandFileName(host, jobList);
    std::string workpiece = host.options.workpiece;
    std::replace(workpiece.begin(), workpiece.end(), '/', '\\');
    std::vector<char> directory = WritableDirectory(workpiece);
    // The scan tests neither programs nor channels, so the services have nothing to tell.
    int16_t line = 0;
    int result =
        host.library.scanJobForSelects(jobList.path.c_str(), directory.data(), name.c_str(), &line);
    CoreRunRequest request;
    request.jobListPath = jobList.path;
    request.name = name;
    request.scan = true;
    request.directory = workpiece;
    request.ownFolder = true;
    // The texts and the services' answers only for a view that shows them.
    request.commandTexts = request.questions = ShowsLines(host.options);
    // The scan counts no lines of its own: its counter is unwrapped by the lines read.
    return ReportSession(host, "scan", jobList, SessionOutcome{result, line, 0}, true,
                         CommandFilePath(host.settings, name), request);
}

}  // namespace joblist_tool
