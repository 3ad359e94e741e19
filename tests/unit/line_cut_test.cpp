// The one line cut over bytes: where a read ends, what it takes as it stands, and what it uses
// up, at line feeds, CR LF, lone CRs, NULs, the room's end and the range's end.
#include "common/line_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lines::CutLine;
using lines::LineEnd;

// Checks CutLine against a table of byte ranges, each with the room given and the expected cut:
// the characters copied, the bytes used up and the reason the read ended. One test walks the table
// and calls CutLine once for each row, so a new edge case needs only a new row.
struct CutCase {
    const char* name;
    std::string bytes;
    size_t room;
    size_t copied, consumed;
    LineEnd end;
};

// A full read copies exactly the room, and every other end copies less. Bytes used up may exceed
// the room: "ABC\\r\\nD" with room 4 copies 3 and uses 5. When room and range end together, as for
// "ABCD" with room 4, the end is kFull. A CR that ends the range is used up but not copied. The
// NUL row gives its length, since a string built from a plain literal would stop at the NUL.
const CutCase kCutCases[] = {
    {"a line feed ends it", "LOAD A\nCOPY", 499, 6, 7, LineEnd::kLineFeed},
    {"CR LF reads as LF", "LOAD A\r\nCOPY", 499, 6, 8, LineEnd::kLineFeed},
    {"an empty line", "\nX", 499, 0, 1, LineEnd::kLineFeed},
    {"an empty line ended by CR LF", "\r\nX", 499, 0, 2, LineEnd::kLineFeed},
    {"a lone CR is text", "A\rB\n", 499, 3, 4, LineEnd::kLineFeed},
    {"only the CR before the line feed is dropped", "A\r\r\n", 499, 2, 4, LineEnd::kLineFeed},
    {"a NUL is text", std::string("A\0B\n", 4), 499, 3, 4, LineEnd::kLineFeed},
    {"the range ends first", "LOAD A", 499, 6, 6, LineEnd::kRangeEnd},
    {"an empty range", "", 499, 0, 0, LineEnd::kRangeEnd},
    {"the room fills", "ABCDEF\n", 4, 4, 4, LineEnd::kFull},
    {"the room fills right before the line feed", "ABCD\n", 4, 4, 4, LineEnd::kFull},
    {"the room fills where the range ends", "ABCD", 4, 4, 4, LineEnd::kFull},
    {"the line feed takes the room's last place", "ABC\nD", 4, 3, 4, LineEnd::kLineFeed},
    {"a CR LF whose CR takes the room's last place", "ABC\r\nD", 4, 3, 5, LineEnd::kLineFeed},
    {"a lone CR in the room's last place", "ABC\rD", 4, 4, 4, LineEnd::kFull},
    {"a CR that ends the range", "AB\r", 499, 2, 3, LineEnd::kReturnAtEnd},
    {"a CR that ends the range and the room", "ABC\r", 4, 3, 4, LineEnd::kReturnAtEnd},
    {"a CR alone in the range", "\r", 499, 0, 1, LineEnd::kReturnAtEnd},
    {"a line feed past the room is not looked at", "ABCDE\n", 3, 3, 3, LineEnd::kFull},
    {"499 characters and a line feed: the line feed is the next read's",
     std::string(499, 'x') + "\n", 499, 499, 499, LineEnd::kFull},
    {"498 characters and CR LF: one read", std::string(498, 'x') + "\r\n", 499, 498, 500,
     LineEnd::kLineFeed},
};

TEST(CutLine, WhereTheReadEnds) {
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.name);
        lines::LineCut cut = CutLine(c.bytes.data(), c.bytes.size(), c.room);
        EXPECT_EQ(cut.copied, c.copied);
        EXPECT_EQ(cut.consumed, c.consumed);
        EXPECT_EQ(int(cut.end), int(c.end));
    }
}

}  // namespace
