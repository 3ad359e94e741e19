// The check of one job list, as `check` reports it: the library judges every line (after a
// faulty line it runs again on the rest), and its findings are located in the file's own lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "diagnostics.h"
#include "host.h"
#include "job_pieces.h"
#include "joblist.h"

namespace joblist_tool {

// A line the library refused: its result, where it stands and the error that says why.
struct FaultyLine {
    int result = 0;
    int libraryLine = 0;            // the library's 16-bit counter
    long long line = 0;             // the same count, never wrapped
    std::optional<JobPiece> piece;  // null when it cannot be found again
    JobDiagnostic diagnostic;
};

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

// Checks the job list at `path` (an existing, readable regular file); `name` is how messages and
// diagnostics name it.
CheckedFile CheckJobList(Host& host, const std::string& name, const std::string& path);

}  // namespace joblist_tool
