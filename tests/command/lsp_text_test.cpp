// The language server's positions: the editor counts UTF-16 units in a UTF-8 document, the
// library bytes of Windows-1252. One character of a line is one byte of the job list, so a
// position converts to a byte and back without drifting, whatever stands before it on the line.
#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "support/code_page.h"

namespace {

using joblist_tool::CharacterCount;
using joblist_tool::TextLines;
using joblist_tool::Utf16Offset;
using joblist_tool::Windows1252FromUtf8;

struct LineCase {
    const char* name;
    std::string utf8;
    std::string windows1252;  // the line as the library reads it: one byte a character
    // The UTF-16 offset of each character boundary: units[i] stands before character i, the
    // last one after the line's last character.
    std::vector<size_t> units;
};

const LineCase kLines[] = {
    {"ASCII", "LOAD A", "LOAD A", {0, 1, 2, 3, 4, 5, 6}},
    {"two bytes, in the code page", "x\xC3\xA9y", "x\xE9y", {0, 1, 2, 3}},
    // U+20AC and U+0178 are the code page's 0x80 and 0x9F, U+0081 its unassigned 0x81.
    {"three bytes, in the code page", "\xE2\x82\xAC\xC5\xB8\xC2\x81", "\x80\x9F\x81", {0, 1, 2, 3}},
    {"three bytes, outside the code page",
     "a\xE4\xB8\xAD"
     "b",
     "a?b",
     {0, 1, 2, 3}},
    // Above U+FFFF: one character, two UTF-16 units.
    {"four bytes",
     "a\xF0\x9F\x98\x80"
     "b",
     "a?b",
     {0, 1, 3, 4}},
    {"one character of each length",
     "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
     "b",
     "a\xE9\x80?b",
     {0, 1, 2, 3, 5, 6}},
    {"two above U+FFFF in a row",
     "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"
     "C",
     "??C",
     {0, 2, 4, 5}},
    // A byte that starts no valid sequence is one character: a stray continuation byte, a lead
    // byte no sequence has, a sequence cut by another character or by the line's end.
    {"stray continuation byte",
     "a\x80"
     "b",
     "a?b",
     {0, 1, 2, 3}},
    {"invalid lead byte",
     "\xFF"
     "a",
     "?a",
     {0, 1, 2}},
    {"sequence cut by a character",
     "\xC3"
     "a",
     "?a",
     {0, 1, 2}},
    {"three-byte sequence cut by a character",
     "\xE2\x82"
     "a",
     "??a",
     {0, 1, 2, 3}},
    {"sequence cut by the end", "a\xF0\x9F\x98", "a???", {0, 1, 2, 3, 4}},
    {"empty", "", "", {0}},
};

void PrintTo(const LineCase& line, std::ostream* out) {
    *out << line.name;
}

class LineConversion : public testing::TestWithParam<LineCase> {};

TEST_P(LineConversion, CharactersAreTheLibrarysBytes) {
    const LineCase& line = GetParam();
    EXPECT_EQ(Windows1252FromUtf8(line.utf8), line.windows1252);
    ASSERT_EQ(line.units.size(), line.windows1252.size() + 1) << "the case's own count";
}

TEST_P(LineConversion, EveryCharacterBoundaryConvertsBothWays) {
    const LineCase& line = GetParam();
    for (size_t character = 0; character < line.units.size(); ++character) {
        EXPECT_EQ(Utf16Offset(line.utf8, character), line.units[character])
            << "character " << character;
        EXPECT_EQ(CharacterCount(line.utf8, line.units[character]), character)
            << "unit " << line.units[character];
    }
}

TEST_P(LineConversion, PositionsPastTheEndStandAtTheEnd) {
    const LineCase& line = GetParam();
    size_t characters = line.units.size() - 1;
    EXPECT_EQ(Utf16Offset(line.utf8, characters + 3), line.units.back());
    EXPECT_EQ(CharacterCount(line.utf8, line.units.back() + 3), characters);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineConversion, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A position between the two units of a character above U+FFFF, which an editor should not
// send, stands after that character: the count never ends inside one.
TEST(LineConversion, PositionInsideASurrogatePairStandsAfterItsCharacter) {
    const std::string line =
        "a\xF0\x9F\x98\x80"
        "b";
    EXPECT_EQ(CharacterCount(line, 2), 2u);
}

TEST(TextLines, SplitsAtLineFeedsAndDropsTheCrOfCrLf) {
    EXPECT_EQ(TextLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(TextLines("a\n"), (std::vector<std::string>{"a", ""}));
    // A CR alone is no line end: it stays in the line, as the library keeps it.
    EXPECT_EQ(TextLines("a\rb\r\r\n"), (std::vector<std::string>{"a\rb\r", ""}));
    EXPECT_EQ(TextLines(""), (std::vector<std::string>{""}));
}

}  // namespace
