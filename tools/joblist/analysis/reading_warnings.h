// Warnings about how the library reads a job list, found by reading it as the library does.
#pragma once

#include <string>
#include <vector>

#include "analysis/code_filter.h"
#include "analysis/diagnostic.h"
#include "analysis/job_pieces.h"
#include "support/messages.h"

namespace joblist_tool {

// The warnings of each piece as it comes, for the job list named `name` in messages: a byte-order
// mark on the first, a lone CR (once), NUL bytes, and the pieces of a long line. Beyond `limit`
// in `diagnostics` a warning is only counted in leftOut; one that `filter` leaves out is not even
// counted.
class ReadingChecks {
  public:
    ReadingChecks(std::string name, std::vector<JobDiagnostic>& diagnostics, size_t& leftOut,
                  size_t limit = kKeptWarnings, const CodeFilter* filter = nullptr)
        : name_(std::move(name)),
          diagnostics_(diagnostics),
          leftOut_(leftOut),
          limit_(limit),
          filter_(filter) {}
    // Piece `number` (from 1) of the job list; pieces come in order.
    void Piece(const JobPiece& piece, long long number);

  private:
    bool Keep(JobDiagnostic diagnostic);

    static constexpr size_t kNone = size_t(-1);
    static constexpr size_t kNotKept = size_t(-2);  // a long line whose warning is only counted

    std::string name_;
    std::vector<JobDiagnostic>& diagnostics_;
    size_t& leftOut_;
    size_t limit_;
    const CodeFilter* filter_;  // the codes reported; null: all
    size_t longLine_ = kNone;   // the warning of the line being read in pieces
    long long longLineFirst_ = 0;
    size_t previousLine_ = 0;
    bool crSeen_ = false;
};

// One pass over the job list at `path` with the checks, where no run read its pieces; gives the
// number of pieces, the lines the library counts.
long long ReadPieces(const std::string& path, ReadingChecks& checks);

}  // namespace joblist_tool
