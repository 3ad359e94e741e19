// The source line and its marks under a diagnostic: the caret must stand under the character the
// column names in a terminal, whatever the line holds before it.
#include "views/source_excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using joblist_tool::ExcerptOf;
using joblist_tool::SourceExcerpt;

// Marks are counted in terminal cells, not bytes. The caret takes the first cell of the range and
// tildes fill the rest.
TEST(SourceExcerpt, TheMarksStandUnderTheirCharacters) {
    struct Case {
        const char* what;
        std::string text;
        // An end at or before the begin still gives one caret, as for 5 and 3.
        size_t begin, end;  // bytes, end excluded
        const char* shown;
        const char* marks;
    };
    // In the tab case the tab fills cells 0 to 7 and "LOAD " cells 8 to 12, so X, byte 6, has its
    // caret after 13 spaces. An escaped byte is marked over its whole escape: one NUL becomes four
    // cells. Bytes that are not valid UTF-8 are read as Windows-1252 and shown as UTF-8.
    const std::vector<Case> cases = {
        {"a range", "LOAD /MPF/P1.MPF CG=SET_X\n", 17, 25, "LOAD /MPF/P1.MPF CG=SET_X",
         "                 ^~~~~~~~"},
        {"one place", "LOAD", 0, 0, "LOAD", "^"},
        {"the end at the begin", "LOAD X", 5, 3, "LOAD X", "     ^"},
        {"CR LF is the line's end", "LOAD X\r\n", 5, 6, "LOAD X", "     ^"},
        {"a tab to the next stop", "\tLOAD X", 6, 7, "        LOAD X", "             ^"},
        {"a tab after text", "AB\tX", 3, 4, "AB      X", "        ^"},
        {"a tab in the range", "A\tB", 0, 3, "A       B", "^~~~~~~~~"},
        {"a control character escaped", "\x1b[2JLOAD X", 8, 9, "\\x1B[2JLOAD X", "           ^"},
        {"a lone CR inside", "A\rB", 2, 3, "A\\rB", "   ^"},
        {"a NUL byte", std::string("A\0B", 3), 1, 2, "A\\x00B", " ^~~~"},
        {"past the end", "LOAD", 9, 12, "LOAD", "    ^"},
        {"Windows-1252 bytes, one cell each", "\xC4\xD6 X", 3, 4, "\xC3\x84\xC3\x96 X", "   ^"},
        {"Windows-1252 undefined byte", "\x81X", 1, 2, "\\x81X", "    ^"},
        {"UTF-8, one cell a character", "\xC3\x84\xC3\x96 X", 5, 6, "\xC3\x84\xC3\x96 X", "   ^"},
        {"wide characters take two cells", "\xE9\x83\xA8\xE5\x93\x81 X", 7, 8,
         "\xE9\x83\xA8\xE5\x93\x81 X", "     ^"},
        {"a wide character in the range", "A\xE9\x83\xA8", 1, 4, "A\xE9\x83\xA8", " ^~"},
        {"a combining mark takes no cell", "e\xCC\x81 X", 4, 5, "e\xCC\x81 X", "  ^"},
        {"a place inside a character", "\xC3\x84X", 1, 2, "\xC3\x84X", "^"},
    };
    for (const Case& row : cases) {
        SourceExcerpt excerpt = ExcerptOf(row.text, row.begin, row.end);
        EXPECT_EQ(excerpt.shown, row.shown) << row.what;
        EXPECT_EQ(excerpt.marks, row.marks) << row.what;
    }
}

// The range counts bytes of the shown text, not of the input: the tab grows to eight spaces, so
// input bytes 1 to 9 become 8 to 16.
TEST(SourceExcerpt, TheRangeIsTheBytesOfWhatIsMarked) {
    SourceExcerpt excerpt = ExcerptOf("\tCG=SET_X Y", 1, 9);
    EXPECT_EQ(excerpt.shown.substr(excerpt.rangeBegin, excerpt.rangeEnd - excerpt.rangeBegin),
              "CG=SET_X");
    // A place past the end is pulled back to the end of the shown text, here 2, so the range is
    // empty and still valid for substr.
    SourceExcerpt past = ExcerptOf("AB", 5, 5);
    EXPECT_EQ(past.rangeBegin, past.shown.size());
    EXPECT_EQ(past.rangeEnd, past.shown.size());
}

}  // namespace
