// The HTML view of run, scan and check: one page of the job lists' lines as the analysis recorded
// them, each with its command lines, its diagnostics and what the services were asked, under a
// header that says what the page was made from.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/recorded_run.h"
#include "support/messages.h"

namespace joblist_tool {

// A file the page was made from: its digest, or why it has none.
struct PageSourceFile {
    std::string role;  // "tav.ini", "NetNames.ini", "language file", "NC variables"
    std::string path;
    std::string sha256;   // lower-case hexadecimal; empty when the file was not read
    std::string missing;  // why there is no digest ("not found", ...); empty when there is one
};

// What a printed page is traced by: the command, the time, the panel, drive and NC variables.
struct PageSource {
    std::string version;               // "joblist 1.2.3"
    std::string library;               // the library's --version line, without "library: "
    std::string libraryPath;           // the library loaded
    std::string date;                  // ISO 8601 in UTC
    bool dateFromEnvironment = false;  // SOURCE_DATE_EPOCH
    std::string panel;
    std::vector<PageSourceFile> panelFiles;  // tav.ini, NetNames.ini, the language file
    std::string drive;                       // empty: none
    std::optional<PageSourceFile> ncVariables;
};

// "YYYY-MM-DDThh:mm:ssZ" of a count of seconds since 1970-01-01 in UTC (0 to the end of 9999).
std::string IsoUtcDate(long long seconds);

// The header that says what a page was made from, as a list with the id given.
std::string SourceMarkup(const PageSource& source, const std::string& id = "source");
// The style of that header, for a page of another view.
extern const char* const kSourceStyles;

// One job list on the page, as its command reports it.
struct JobPageFile {
    std::string name;
    std::string summary;      // the result as the text output words it
    std::string failure;      // why the run could not be used; empty when it could
    std::string commandFile;  // where the CommandFile is kept; empty when it is not
    const std::vector<JobDiagnostic>* diagnostics = nullptr;  // in the order of their places
    size_t warningsLeftOut = 0;
    size_t warningsKept = 0;           // the warnings shown at most, when some are left out
    const KeptLines* lines = nullptr;  // null: no analysis of the lines
};

// Writes the page to `out` a job list at a time, so that check's page of many job lists holds one
// of them in memory.
class JobPageWriter {
  public:
    // `command` is run, scan or check; `title` what the page is of. With several job lists each
    // section's anchors carry its number ("F2-L7"); with one they are the line's alone ("L7").
    JobPageWriter(std::FILE* out, const std::string& command, const std::string& title,
                  const PageSource& source, bool severalFiles);
    void File(const JobPageFile& file);
    // The exit status, and the page's end.
    void Finish(int status);

  private:
    std::FILE* out_;
    std::string command_;
    bool severalFiles_;
    size_t files_ = 0;
};

}  // namespace joblist_tool
