// What run and scan share: the CommandFile's name and where it is kept, and the report of the
// library's session with its analysis, in the form the command line asked for.
#pragma once

#include <string>

#include "analysis/session.h"

namespace joblist_tool {

struct Host;

// --name, else the job list's base name ("stdin" for standard input).
std::string CommandFileName(const Host& host, const JobListFile& jobList);

// With --output and an appending call type the private CommandFile starts as the kept one, so
// the run appends to it as it would to the panel's.
int SeedCommandFile(Host& host, const std::string& commandFile);

// Reports the library's session `outcome` of the job list with the analysis of the core's run of
// the same job list (AnalyseSession); the exit status.
int ReportSession(Host& host, const char* command, const JobListFile& jobList,
                  const SessionOutcome& outcome, bool unwrapLines, const std::string& commandFile,
                  const CoreRunRequest& request);

}  // namespace joblist_tool
