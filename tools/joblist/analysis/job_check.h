// The check of one job list, as `check` reports it: the library judges every line (after a
// faulty line it runs again on the rest), and its findings are located in the file's own lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/fault_reasons.h"
#include "analysis/line_record.h"
#include "host/job_lists.h"
#include "joblist.h"

namespace joblist_tool {

struct Host;

struct CheckedFile {
    int finalResult = JOB_END;  // the library's result for its last run
    size_t faults = 0;
    size_t warnings = 0;  // every warning found, kept or only counted
    size_t warningsLeftOut = 0;
    std::string stoppedAt;                   // why the check ended before the end of the file
    std::vector<JobDiagnostic> diagnostics;  // in the order of their places
    std::vector<FaultyLine> faultyLines;
    KeptLines lines;  // the analysis of its lines, when a view shows it
};

// The file the check's runs name as their CommandFile, in the TempDir the library writes.
constexpr const char* kCheckCommandFileName = "joblist-check";

// Checks the job list (an existing, readable regular file), named as `jobList.name` in messages
// and diagnostics.
CheckedFile CheckJobList(Host& host, const JobListFile& jobList, const KnownNames& known);
// The same with the panel's names read first.
CheckedFile CheckJobList(Host& host, const std::string& name, const std::string& path);

}  // namespace joblist_tool
