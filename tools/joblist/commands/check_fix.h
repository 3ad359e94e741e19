// check --fix: a job list's one-way suggestions applied to its file, and the file checked again,
// so that what check then reports is what remains.
#pragma once

#include <string>

#include "analysis/job_analysis.h"
#include "host/job_lists.h"
#include "views/reporter.h"

namespace joblist_tool {

struct FixOutcome {
    int status = 0;       // kExitUsage when the file could not be rewritten
    std::string failure;  // why, as told
};

// Applies what can be applied, tells the reporter what changed and puts the new analysis in
// `checked`; a job list that cannot be rewritten keeps its analysis and is told as a failure.
FixOutcome FixJobList(Host& host, Reporter& reporter, const JobListFile& jobList,
                      const AnalysisRequest& request, const KnownNames& known,
                      JobListAnalysis& checked);

}  // namespace joblist_tool
