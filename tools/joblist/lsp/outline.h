// The shape of a job list for the editor's outline: its job lines as symbols, and the runs of
// comment lines with the blocks they head as folds. Lines are told apart by the core's own split
// (features.h), so a comment is what the library passes over.
#pragma once

#include <string>
#include <vector>

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// The DocumentSymbol[] of the job lines: each by its command word and program, the program as
// its command lines carry it where the analysis formed that path, else as it is typed; a SELECT,
// LOAD and COPY each of a kind of its own. Comments and blank lines are no symbols. Without an
// analysis (the panel could not be set up) the programs are given as typed.
Json DocumentSymbols(const Document& document, const DocumentAnalysis* analysed);

// How a line of a job list counts for the folds.
enum class LineShape { kBlank, kComment, kJob };
LineShape ShapeOf(const std::string& line);

// A fold of lines from `first` to `last` (from 0), "comment" or "region".
struct Fold {
    size_t first, last;
    const char* kind;
};
// A run of comment lines that heads job lines folds with them, as a region, up to the next
// comment line or blank line; a run of comment lines that heads nothing folds as a comment.
// A fold covers two lines at least.
std::vector<Fold> Folds(const std::vector<std::string>& lines);

// The FoldingRange[] of the document.
Json FoldingRanges(const Document& document);

}  // namespace joblist_tool
