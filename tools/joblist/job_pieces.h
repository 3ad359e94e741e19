// A job list cut the way the library reads it: CR LF read as LF, and every read at most 499
// characters up to and including the line feed. Piece k is what the library counts as line k.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace joblist_tool {

constexpr size_t kLibraryReadLimit = 499;

struct JobPiece {
    std::string text;    // with its line feed, when it has one
    size_t fileLine;     // line of the file, counting from 1
    size_t firstColumn;  // column of the piece's first character in that line, from 1
};

std::vector<JobPiece> CutIntoPieces(const std::string& content);
std::optional<std::vector<JobPiece>> ReadPieces(const std::string& path);

// The piece's text without its line feed, for messages.
std::string PieceLineText(const JobPiece& piece);

// The job list with pieces 1..blanked replaced by empty lines, so the library counts the rest with
// the same numbers and starts reading at piece blanked + 1.
std::string ContentAfter(const std::vector<JobPiece>& pieces, size_t blanked);

}  // namespace joblist_tool
