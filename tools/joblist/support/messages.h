// The command's own messages on stderr: warnings always, traces of the service calls on request.
// Each starts with "joblist:", so that it stands out from the library's own and from the
// findings in job lists, which start with the job list's place.
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

// A message of the command itself, kept for the SARIF log's tool execution notifications.
struct ToolMessage {
    bool error;
    std::string text;
};

class Messages {
  public:
    explicit Messages(bool trace = false) : trace_(trace) {}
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
    const std::vector<ToolMessage>& Kept() const { return kept_; }
    size_t LeftOut() const { return leftOut_; }
    // While muted, traces and the services' warnings are dropped: a second run of the same job
    // list, made only to record it, would say them all again. Errors are still told.
    void Mute(bool muted) const { muted_ = muted; }

  private:
    void Keep(bool error, const std::string& message) const;

    bool trace_;
    mutable bool muted_ = false;
    bool reportPrinted_ = false;
    mutable std::string lastError_;
    mutable std::vector<ToolMessage> kept_;
    mutable size_t leftOut_ = 0;
};

}  // namespace joblist_tool
