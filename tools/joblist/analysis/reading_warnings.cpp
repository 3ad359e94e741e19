// The reading warnings: the first piece looked at for a byte-order mark, every piece for a lone
// CR, a NUL byte and for being the rest of a long line.
#include "analysis/reading_warnings.h"

#include "analysis/line_tokens.h"
#include "analysis/warning_table.h"

namespace joblist_tool {
namespace {

// The warning ends where the token at its place ends.
JobDiagnostic Spanning(JobDiagnostic diagnostic, const JobPiece& piece, size_t offset) {
    diagnostic.endColumn = piece.firstColumn + TokenEnd(piece.text, offset);
    diagnostic.source = piece.text;
    diagnostic.sourceColumn = piece.firstColumn;
    return diagnostic;
}

}  // namespace

bool ReadingChecks::Keep(JobDiagnostic diagnostic) {
    if (filter_ != nullptr && !filter_->Keeps(diagnostic.code))
        return false;
    if (diagnostics_.size() < limit_) {
        diagnostics_.push_back(std::move(diagnostic));
        return true;
    }
    ++leftOut_;
    return false;
}

void ReadingChecks::Piece(const JobPiece& piece, long long number) {
    if (number == 1 && piece.text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        Keep(Spanning(WarningAt(Warning::kByteOrderMark, name_, 1, 1), piece, 0));
    // Told once: a file written with CR line ends has one on every line.
    size_t cr = crSeen_ ? std::string::npos : piece.loneCr;
    if (cr != std::string::npos) {
        crSeen_ = true;
        Keep(Spanning(WarningAt(Warning::kLoneCr, name_, piece.fileLine, piece.firstColumn + cr,
                                {std::to_string(number)}),
                      piece, cr));
    }
    size_t nul = piece.nul == JobPiece::kUnknown ? piece.text.find('\0') : piece.nul;
    if (nul != std::string::npos)
        Keep(Spanning(WarningAt(Warning::kNulByte, name_, piece.fileLine, piece.firstColumn + nul),
                      piece, nul));
    if (piece.fileLine != previousLine_) {
        longLine_ = kNone;
        previousLine_ = piece.fileLine;
    }
    if (piece.firstColumn != 1 && longLine_ == kNone) {
        longLine_ = diagnostics_.size();
        longLineFirst_ = number - 1;
        if (!Keep(Spanning(WarningAt(Warning::kLongLine, name_, piece.fileLine, piece.firstColumn),
                           piece, 0)))
            longLine_ = kNotKept;
    }
    if (longLine_ != kNone && longLine_ != kNotKept) {
        bool ends = !piece.text.empty() && piece.text.back() == '\n';
        size_t length = piece.firstColumn - 1 + piece.text.size() - (ends ? 1 : 0);
        diagnostics_[longLine_].message = WarningMessage(
            Warning::kLongLine,
            {std::to_string(length), std::to_string(longLineFirst_), std::to_string(number)});
    }
}

long long ReadPieces(const std::string& path, ReadingChecks& checks) {
    PieceReader reader(path);
    JobPiece piece;
    long long number = 0;
    while (reader.Next(piece))
        checks.Piece(piece, ++number);
    return number;
}

}  // namespace joblist_tool
