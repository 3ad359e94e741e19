// The one analysis of a job list: the library's own run of it recorded line by line, and after a
// faulty line the run again with the lines up to it made empty, so that the library itself judges
// every line and counts them as before; each faulty line's error with its reasons and suggestions,
// the warnings of every line and of its reading, and the records of its lines for a view. check,
// the language server's diagnostics and its hover read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/code_filter.h"
#include "analysis/diagnostic.h"
#include "analysis/fault_reasons.h"
#include "analysis/line_record.h"
#include "analysis/session_outcome.h"
#include "host/invocation.h"
#include "joblist.h"

namespace joblist_tool {

struct Host;

struct AnalysisRequest {
    std::string name;  // how messages and diagnostics name the job list
    std::string path;  // an existing, readable regular file
    int mode = kDefaultMode;
    std::string defaultDirectory = kDefaultDirectory;
    // The records kept for a view, with their command lines (KeptLines::kAllLines: every one);
    // 0: none.
    size_t keptLines = 0;
    // The job list's lines, when the caller knows them (the language server holds the text): the
    // records' room is made for them at once. 0: not known.
    size_t lines = 0;
    // Whether the records kept say what the services were asked.
    bool questions = true;
    // The warnings kept (size_t(-1): every one); the rest are only counted.
    size_t keptWarnings = kKeptWarnings;
    // The codes reported (--select, --ignore); a faulty line of another code is still judged and
    // run past, but not reported.
    CodeFilter filter;
    // Asked between the library's step calls whether the analysis is still wanted.
    Abandoned abandoned;
};

struct JobListAnalysis {
    int finalResult = JOB_END;  // the library's result for its last run
    size_t faults = 0;          // the faulty lines reported
    size_t warnings = 0;        // every warning found, kept or only counted
    size_t warningsLeftOut = 0;
    size_t notes = 0;  // the notes reported on their own (not those under a warning or error)
    size_t keptWarnings = kKeptWarnings;     // as many as were asked for
    std::string stoppedAt;                   // why the analysis ended before the end of the file
    std::string unanalysed;                  // why a run could not be recorded; empty when it was
    std::vector<JobDiagnostic> diagnostics;  // in the order of their places
    std::vector<FaultyLine> faultyLines;
    KeptLines lines{0};  // the records of its lines, as many as asked for
    // The lines read when the request's `abandoned` ended it; nothing when it was not: an
    // abandoned analysis is not the file's and is not shown.
    std::optional<long long> abandonedAfter;
};

// The file the analysis' runs name as their CommandFile, in the TempDir the library writes.
constexpr const char* kCheckCommandFileName = "joblist-check";

JobListAnalysis AnalyseJobList(Host& host, const AnalysisRequest& request, const KnownNames& known);
// The same with the panel's names read first, the mode and the default directory of the host's
// options.
JobListAnalysis AnalyseJobList(Host& host, const std::string& name, const std::string& path,
                               size_t keptLines = 0, bool questions = true,
                               size_t keptWarnings = kKeptWarnings, const Abandoned& abandoned = {},
                               size_t lines = 0);

}  // namespace joblist_tool
