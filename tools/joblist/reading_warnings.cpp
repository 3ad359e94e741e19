// The reading warnings: one pass of the piece reader over the job list, the first piece looked at
// for a byte-order mark, every piece for a lone CR, a NUL byte and for being the rest of a long
// line.
#include "reading_warnings.h"

#include "job_pieces.h"
#include "warning_table.h"

namespace joblist_tool {

long long ReadingWarnings(const std::string& name, const std::string& path,
                          std::vector<JobDiagnostic>& diagnostics, size_t& leftOut) {
    auto keep = [&](JobDiagnostic diagnostic) {
        if (diagnostics.size() < kKeptWarnings) {
            diagnostics.push_back(std::move(diagnostic));
            return true;
        }
        ++leftOut;
        return false;
    };
    PieceReader reader(path);
    JobPiece piece;
    long long number = 0;
    constexpr size_t kNone = size_t(-1);
    constexpr size_t kNotKept = size_t(-2);  // a long line whose warning is only counted
    size_t longLine = kNone;                 // the warning of the line being read in pieces
    long long longLineFirst = 0;
    size_t previousLine = 0;
    bool crSeen = false;
    while (reader.Next(piece)) {
        ++number;
        if (number == 1 && piece.text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            keep(WarningAt(Warning::kByteOrderMark, name, 1, 1));
        // The piece reader reads CR LF as LF, so a CR left in a piece stands alone. Told once: a
        // file written with CR line ends has one on every line.
        size_t cr = piece.text.find('\r');
        if (cr != std::string::npos && !crSeen) {
            crSeen = true;
            keep(WarningAt(Warning::kLoneCr, name, piece.fileLine, piece.firstColumn + cr,
                           {std::to_string(number)}));
        }
        size_t nul = piece.text.find('\0');
        if (nul != std::string::npos)
            keep(WarningAt(Warning::kNulByte, name, piece.fileLine, piece.firstColumn + nul));
        if (piece.fileLine != previousLine) {
            longLine = kNone;
            previousLine = piece.fileLine;
        }
        if (piece.firstColumn != 1 && longLine == kNone) {
            longLine = diagnostics.size();
            longLineFirst = number - 1;
            if (!keep(WarningAt(Warning::kLongLine, name, piece.fileLine, piece.firstColumn)))
                longLine = kNotKept;
        }
        if (longLine != kNone && longLine != kNotKept) {
            bool ends = !piece.text.empty() && piece.text.back() == '\n';
            size_t length = piece.firstColumn - 1 + piece.text.size() - (ends ? 1 : 0);
            diagnostics[longLine].message = WarningMessage(
                Warning::kLongLine,
                {std::to_string(length), std::to_string(longLineFirst), std::to_string(number)});
        }
    }
    return number;
}

}  // namespace joblist_tool
