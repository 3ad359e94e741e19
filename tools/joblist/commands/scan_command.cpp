// scan: ScanJobForSelects for one workpiece directory, and the SELECT lines it wrote.
#include <algorithm>

#include "analysis/reading_warnings.h"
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
    std::vector<JobDiagnostic> diagnostics;
    size_t leftOut = 0;
    long long pieces = ReadingWarnings(jobList.name, jobList.path, diagnostics, leftOut);
    // The scan tests neither programs nor channels, so the services have nothing to tell.
    int16_t line = 0;
    int result =
        host.library.scanJobForSelects(jobList.path.c_str(), directory.data(), name.c_str(), &line);
    long long lines = UnwrappedCount(line, pieces);
    CoreRunRequest request;
    request.jobListPath = jobList.path;
    request.name = name;
    request.scan = true;
    request.directory = workpiece;
    request.ownFolder = true;
    return ReportSession(host, "scan", jobList, SessionOutcome{result, line, lines}, diagnostics,
                         CommandFilePath(host.settings, name), request, leftOut);
}

}  // namespace joblist_tool
