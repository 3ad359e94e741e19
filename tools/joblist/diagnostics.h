// Messages of the tool on stderr: warnings always, traces of the service calls on request; and
// the located diagnostics of job lists in the form compilers use, so editors and CI can jump to
// them.
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

// A message of the tool itself, kept for the SARIF log's tool execution notifications.
struct ToolMessage {
    bool error;
    std::string text;
};

class Diagnostics {
  public:
    explicit Diagnostics(bool trace = false) : trace_(trace) {}
    bool Tracing() const { return trace_; }
    void Trace(const std::string& message) const;
    void Warn(const std::string& message) const;
    void Error(const std::string& message) const;
    // The last error reported, for the error object of --json.
    const std::string& LastError() const { return lastError_; }
    // Whether the command printed its report (with its own error object when it failed).
    void ReportPrinted() { reportPrinted_ = true; }
    bool WasReportPrinted() const { return reportPrinted_; }
    // The first warnings and errors, in order, and how many more there were: a bad job list
    // can make a warning per line, and memory must not grow with it.
    const std::vector<ToolMessage>& Messages() const { return messages_; }
    size_t MessagesLeftOut() const { return messagesLeftOut_; }
    // While muted, traces and the services' warnings are dropped: a second run of the same job
    // list, made only to record it, would say them all again. Errors are still told.
    void Mute(bool muted) const { muted_ = muted; }

  private:
    void Keep(bool error, const std::string& message) const;

    bool trace_;
    mutable bool muted_ = false;
    bool reportPrinted_ = false;
    mutable std::string lastError_;
    mutable std::vector<ToolMessage> messages_;
    mutable size_t messagesLeftOut_ = 0;
};

enum class Severity { kError, kWarning, kNote };

// One finding in a job list. Line and column are the file's own, counting from 1 (columns in
// bytes); code is the result name (JOB_BAD_CHANNEL) or a short id (missing-program).
struct JobDiagnostic {
    std::string file;
    size_t line = 0;
    size_t column = 0;
    Severity severity = Severity::kError;
    std::string message;
    std::string code;
    std::vector<std::string> notes;  // e.g. "did you mean 'NC1'?", at the same place
};

const char* SeverityName(Severity severity);

// The warnings kept of one job list; the rest are only counted, so that memory does not grow with
// the file (a job list of NUL lines has a warning on every line).
constexpr size_t kKeptWarnings = 1000;

// "FILE:LINE:COLUMN: error: MESSAGE [CODE]" and one "FILE:LINE:COLUMN: note: ..." line per note,
// each ended by a line feed.
std::string GccText(const JobDiagnostic& diagnostic);

}  // namespace joblist_tool
