// The warnings of each recorded line: what the library leaves out, or reads otherwise than it is
// written, each at the token it concerns, in the core's own terms.
#pragma once

#include <string>
#include <vector>

#include "analysis/code_filter.h"
#include "analysis/diagnostic.h"
#include "analysis/recorded_run.h"
#include "analysis/warning_table.h"
#include "support/messages.h"

namespace joblist_tool {

// Turns records into diagnostics as they come and hands each record on to `next` (when given).
// Past `limit`, `keptBefore` (the warnings found before) included, a warning is only counted in
// leftOut. A warning whose code `filter` (when given) does not keep is neither kept nor counted.
class LineWarnings : public LineSink {
  public:
    LineWarnings(std::string file, std::vector<JobDiagnostic>& diagnostics, size_t keptBefore,
                 size_t& leftOut, LineSink* next = nullptr, size_t limit = kKeptWarnings,
                 const CodeFilter* filter = nullptr)
        : file_(std::move(file)),
          diagnostics_(diagnostics),
          leftOut_(leftOut),
          next_(next),
          kept_(keptBefore),
          limit_(limit),
          filter_(filter) {}
    void Line(const LineRecord& record) override;

  private:
    bool Reported(Warning warning) const;
    void Add(const LineRecord& record, size_t offset, Warning warning,
             const std::vector<std::string>& arguments, std::vector<std::string> notes);

    std::string file_;
    std::vector<JobDiagnostic>& diagnostics_;
    size_t& leftOut_;
    LineSink* next_;
    size_t kept_;  // the diagnostics that count against the limit
    size_t limit_;
    const CodeFilter* filter_;
};

}  // namespace joblist_tool
