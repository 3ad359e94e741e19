// The HTML view of run, scan and check: one page of the job lists' lines as the analysis recorded
// them, each with its command lines, its diagnostics and what the services were asked.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "analysis.h"
#include "diagnostics.h"

namespace joblist_tool {

// One job list on the page, as its command reports it.
struct JobPageFile {
    std::string name;
    std::string summary;      // the result as the text output words it
    std::string failure;      // why the run could not be used; empty when it could
    std::string commandFile;  // where the CommandFile is kept; empty when it is not
    const std::vector<JobDiagnostic>* diagnostics = nullptr;  // in the order of their places
    size_t warningsLeftOut = 0;
    const KeptLines* lines = nullptr;  // null: no analysis of the lines
};

// Writes the page to `out` a job list at a time, so that check's page of many job lists holds one
// of them in memory.
class JobPageWriter {
  public:
    // `command` is run, scan or check; `title` what the page is of.
    JobPageWriter(std::FILE* out, const std::string& command, const std::string& title);
    void File(const JobPageFile& file);
    // The exit status, and the page's end.
    void Finish(int status);

  private:
    std::FILE* out_;
};

}  // namespace joblist_tool
