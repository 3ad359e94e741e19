// The one report of run, scan and check, in the form asked for: text (text_reporter.h), JSON
// (json_reporter.h), SARIF (sarif_reporter.h) or a page (page_reporter.h); reporters.h picks it.
// The commands find what there is to say; a reporter only says it, each form in its own way.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/fault_reasons.h"
#include "analysis/fix_plan.h"
#include "analysis/job_analysis.h"
#include "analysis/line_record.h"

namespace joblist_tool {

struct Host;

// What a run or a scan found.
struct SessionReport {
    const char* command = "";
    std::string jobList;  // as the command line named it
    int result = 0;
    int libraryLine = 0;                     // the library's 16-bit counter
    long long lines = 0;                     // the same count, never wrapped
    std::optional<FaultyLine> fault;         // the line that ended the session
    std::vector<JobDiagnostic> diagnostics;  // in the order of their places, the fault among them
    size_t leftOut = 0;                      // warnings only counted
    int status = 0;
    std::string failure;      // why the run cannot be used (exit status 3); empty when it can
    std::string kept;         // where the CommandFile stays, as shown; empty: nowhere
    std::string commandFile;  // its native path when this run wrote it, else empty
    const KeptLines* analysis = nullptr;  // the analysis of the lines, when it holds
};

// One job list of a check: checked, or told as unreadable.
struct CheckFileReport {
    std::string jobList;
    const JobListAnalysis* checked = nullptr;  // null: it could not be read
    int status = 0;
    std::string failure;  // why it could not be read or used; empty when it could
};

class Reporter {
  public:
    virtual ~Reporter() = default;
    // Reports a run or a scan; the exit status.
    virtual int Session(Host& host, const SessionReport& report) = 0;
    // A check: its job lists in order, then the end with the exit status and every failure.
    virtual void CheckBegin(Host& host, const std::vector<std::string>& jobLists) {
        (void)host;
        (void)jobLists;
    }
    // What check --fix changed in a job list, before the job list is reported as it is now; on
    // stderr unless the form has a place for it.
    virtual void Fixed(Host& host, const std::string& jobList,
                       const std::vector<AppliedFix>& fixes);
    virtual void CheckFile(Host& host, const CheckFileReport& file) = 0;
    virtual void CheckEnd(Host& host, int status, const std::vector<std::string>& failures) = 0;
};

}  // namespace joblist_tool
