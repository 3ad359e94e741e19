// Messages of the tool on stderr: warnings always, traces of the service calls on request.
#pragma once

#include <string>

namespace joblist_tool {

class Diagnostics {
  public:
    explicit Diagnostics(bool trace = false) : trace_(trace) {}
    bool Tracing() const { return trace_; }
    void Trace(const std::string& message) const;
    void Warn(const std::string& message) const;
    void Error(const std::string& message) const;

  private:
    bool trace_;
};

}  // namespace joblist_tool
