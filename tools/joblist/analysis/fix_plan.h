// What check --fix changes: the edits of the diagnostics that offer one suggestion and one only,
// and their application to the bytes of a job list as they stream past. Everything outside an
// edit is passed on as it was (line ends, encoding, NULs, a last line without a line feed).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"

namespace joblist_tool {

// The bytes [startColumn, endColumn) of a line, from 1, to be replaced.
struct FixEdit {
    size_t line = 0;
    size_t startColumn = 0;
    size_t endColumn = 0;
    std::string replacement;
};

// An edit as it was made, with the bytes it replaced.
struct AppliedFix {
    size_t line = 0;
    size_t column = 0;
    std::string before;
    std::string after;
};

// The edits in the order of the file. A diagnostic that offers two names or more is left alone,
// and so are edits that overlap each other: which one the user meant is theirs to say.
std::vector<FixEdit> PlanFixes(const std::vector<JobDiagnostic>& diagnostics);

// Applies edits to a job list fed to it in pieces; each byte goes to `output` once, edited or as
// it was, in order.
class FixApplier {
  public:
    using Output = std::function<bool(const char* bytes, size_t length)>;

    FixApplier(std::vector<FixEdit> edits, Output output);
    void Add(const char* bytes, size_t length);
    // Whether every edit found its place (a line feed inside an edit, or a line or column the
    // file lacks, means the file is not the one the edits were made for) and every byte was
    // passed on.
    bool Finish();
    const std::vector<AppliedFix>& Applied() const { return applied_; }

  private:
    void Flush();

    std::vector<FixEdit> edits_;
    Output output_;
    std::string pending_;
    std::string replaced_;  // the bytes of the edit under way
    size_t next_ = 0;       // the edit looked for next
    bool inEdit_ = false;
    bool failed_ = false;
    size_t line_ = 1;
    size_t column_ = 1;
    std::vector<AppliedFix> applied_;
};

// Rewrites the job list at `path` with the edits, in place and at once (host/file_rewrite.h),
// and tells in `applied` what changed. False with the reason when it cannot be rewritten or is no
// longer the file the edits were made for; it is then left as it was.
bool ApplyFixes(const std::string& path, const std::vector<FixEdit>& edits,
                std::vector<AppliedFix>& applied, std::string& reason);

}  // namespace joblist_tool
