// A job list cut the way the library reads it, by the stream's own rule (common/line_cut.h): CR LF
// read as LF, and every read at most 499 characters up to and including the line feed. Piece k is
// what the library counts as line k.
// Everything here reads one piece at a time, so a job list of any size costs the same memory.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "joblist/job_line.h"

namespace joblist_tool {

struct JobPiece {
    std::string text;    // with its line feed, when it has one
    size_t fileLine;     // line of the file, counting from 1
    size_t firstColumn;  // column of the piece's first character in that line, from 1
    // Where the text holds its first CR, which stands alone (CR LF is read as LF); npos: none.
    size_t loneCr = std::string::npos;
    // Where it holds its first NUL, when whoever made the piece knows it; npos: none; kUnknown:
    // to be looked for.
    static constexpr size_t kUnknown = std::string::npos - 1;
    size_t nul = kUnknown;
};

// Reads the pieces of a job list in order, a block at a time.
class PieceReader {
  public:
    explicit PieceReader(const std::string& path);
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;
    ~PieceReader();
    bool Opened() const { return descriptor_ >= 0; }
    // The next piece; false at the end of the file (or when a read fails: Failed then).
    bool Next(JobPiece& piece);
    bool Failed() const { return failed_; }

  private:
    // Reads the next block; false at the end of the file or on a failed read.
    bool Fill();

    int descriptor_ = -1;
    std::unique_ptr<char[]> block_;
    size_t at_ = 0, end_ = 0;  // the unread part of the block
    bool failed_ = false;
    size_t fileLine_ = 1;
    size_t column_ = 1;
};

// Piece `line` (from 1), if the file has it.
std::optional<JobPiece> PieceAt(const std::string& path, long long line);

// Writes the job list with pieces 1..blanked replaced by empty lines, so the library counts the
// rest with the same numbers and starts reading at piece blanked + 1: how many pieces follow the
// blanked ones, -1 when the job list cannot be read or a write fails.
long long WriteContentAfter(const std::string& path, long long blanked, std::FILE* out);

// The piece's text without its line feed, for messages.
std::string PieceLineText(const JobPiece& piece);

}  // namespace joblist_tool
