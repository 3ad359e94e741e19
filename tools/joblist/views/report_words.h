// What every reporter says alike: the summary of a run or of a check in words, on stderr.
#pragma once

#include <string>
#include <vector>

#include "analysis/job_analysis.h"
#include "views/reporter.h"

namespace joblist_tool {

// The result of a session in the public header's words, with the lines it read.
std::string SessionSummary(int result, long long lines);
// "no faulty line", "2 faulty lines, 3 warnings (the first 1000 shown)".
std::string CheckSummary(const JobListAnalysis& checked);

// "FILE: the CommandFile cannot be opened (-3): PATH": why the library could not use the job list
// or its CommandFile, for a run, a scan or a check.
std::string UnusableMessage(const std::string& jobList, int result, const std::string& commandFile);
// "FILE: No such file or directory": what is said of one job list as a whole (that it cannot be
// read, where its check stopped).
std::string JobListMessage(const std::string& jobList, const std::string& text);
// "FILE: not fixed: REASON", when check --fix cannot rewrite a job list.
std::string FixRefusal(const std::string& jobList, const std::string& reason);

// check --watch on stderr: "joblist: watching N files for changes (Ctrl-C ends)" after a round,
// and "joblist: FILE changed; checking again" before the next one.
void TellWatching(size_t files, bool first);
void TellChanged(const std::vector<std::string>& changed);

// "FILE: N more warnings, not shown" on stderr, for the warnings of a run only counted.
void WarnLeftOut(const Host& host, const SessionReport& report);
// The summary lines of a run on stderr, after its findings; the exit status.
int FinishSession(const Host& host, const SessionReport& report);

}  // namespace joblist_tool
