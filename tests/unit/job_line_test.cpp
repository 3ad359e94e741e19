// Job-line grammar: the documented examples and edge cases, one table.
#include "joblist/job_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"

namespace {

// One line and what the split makes of it. Absent tokens are expected as empty strings, but an
// absent comment as null, because a # with nothing after it gives an empty comment.
struct SplitCase {
    const char* line;
    // Both the return value of the split and the number of tokens present.
    int count;
    const char* command;
    const char* program;
    const char* channel;
    const char* extra;
    const char* comment;  // null: absent
};

// Blanks within the first four characters of the channel argument are dropped: in "* AB CD" the
// text grows to *ABC before a blank can end it, so D joins too and no extra argument is left. A (
// or ; before the # hides the comment, and a ( after it cuts the comment short, while the line
// feed stays part of it. Words after the fourth token are ignored, and CR is an ordinary
// character.
const SplitCase kSplitCases[] = {
    {"LOAD /MPF/PART1.MPF NC=NC1\n", 3, "LOAD", "/MPF/PART1.MPF", "NC=NC1", "", nullptr},
    {"select PART1.MPF CH = 1 DISK #first\n", 4, "select", "PART1.MPF", "CH=1", "DISK", "first\n"},
    {"COPY PART1.MPF * DISK\n", 3, "COPY", "PART1.MPF", "*DISK", "", nullptr},
    {"LOAD PART1.MPF ; old target NC=NC2\n", 2, "LOAD", "PART1.MPF", "", "", nullptr},
    {"LOAD PART1.MPF #to NC1 (tested)\n", 2, "LOAD", "PART1.MPF", "", "", "to NC1 "},
    {"(whole line is a remark\n", 0, "", "", "", "", nullptr},
    {"#only a comment\n", 0, "", "", "", "", "only a comment\n"},
    {"LOAD\n", 1, "LOAD", "", "", "", nullptr},
    {"\n", 0, "", "", "", "", nullptr},
    {"", 0, "", "", "", "", nullptr},
    {" \t \n", 0, "", "", "", "", nullptr},
    {";LOAD A\n", 0, "", "", "", "", nullptr},
    {"LOAD A#B\n", 2, "LOAD", "A", "", "", "B\n"},
    {"LOAD A (x #y\n", 2, "LOAD", "A", "", "", nullptr},
    {"LOAD A ; x #y\n", 2, "LOAD", "A", "", "", nullptr},
    {"LOAD A #", 2, "LOAD", "A", "", "", ""},
    {"LOAD A NC=NC1 NC2\n", 4, "LOAD", "A", "NC=NC1", "NC2", nullptr},
    {"COPY A * AB CD\n", 3, "COPY", "A", "*ABCD", "", nullptr},
    {"  \tLOAD\t A \t CH=1\t DISK  X Y\n", 4, "LOAD", "A", "CH=1", "DISK", nullptr},
    {"LOAD A\rB C\n", 3, "LOAD", "A\rB", "C", "", nullptr},
    {"LOAD A\x01 B\n", 3, "LOAD", "A\x01", "B", "", nullptr},
};

TEST(SplitJobLine, DocumentedExamplesAndEdgeCases) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(std::string("line: ") + c.line);
        char buffer[kJobLineBufferSize];
        // The split works inside the buffer and returns views into it, so the literal has to be
        // copied to writable memory that outlives the checks.
        strcpy(buffer, c.line);
        JobLine out{};
        EXPECT_EQ(SplitJobLine(buffer, &out), c.count);
        EXPECT_STREQ(out.commandWord, c.command);
        EXPECT_STREQ(out.programArgument, c.program);
        EXPECT_STREQ(out.channelArgument, c.channel);
        EXPECT_STREQ(out.extraArgument, c.extra);
        if (c.comment == nullptr) {
            EXPECT_EQ(out.comment, nullptr);
        } else {
            // Stops the test on a null comment before its text is compared.
            ASSERT_NE(out.comment, nullptr);
            EXPECT_STREQ(out.comment, c.comment);
        }
    }
}

TEST(SplitJobLine, TokensNeverHoldBlanksAndFitTheirFields) {
    char buffer[kJobLineBufferSize];
    // 5 + 480 + 3 = 488 characters, which still fits the session's buffer, so nothing is cut and
    // the channel argument after the long token is found whole.
    std::string line = "LOAD " + std::string(480, 'P') + " C\n";
    strcpy(buffer, line.c_str());
    JobLine out{};
    EXPECT_EQ(SplitJobLine(buffer, &out), 3);
    EXPECT_EQ(strlen(out.programArgument), 480u);
    EXPECT_STREQ(out.channelArgument, "C");
}

// Tokens are views into the line: 499 characters are kept whole, a longer token (only possible
// in a buffer larger than the session's) is cut at 499 without touching the next token.
TEST(SplitJobLine, TokenViewsAtThe499CharacterBoundary) {
    // Lengths as written, then lengths as kept. Both tokens are tried at the limit of 499 and
    // above it, the program argument one character over and far over.
    const struct {
        size_t programLength;
        size_t channelLength;
        size_t keptProgram;
        size_t keptChannel;
    } cases[] = {// channels of four and more: blanks within the first four are dropped
                 {499, 4, 499, 4},
                 {500, 5, 499, 5},
                 {700, 499, 499, 499},
                 {5, 520, 5, 499}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programLength);
        std::string line = "COPY " + std::string(c.programLength, 'P') + " C" +
                           std::string(c.channelLength - 1, 'N') + " DISK#x\n";
        // Sized to the line, as even the first row needs 5 + 499 + 5 + 8 = 517 characters. The
        // terminator is added by hand because the range copies the text alone.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        JobLine out{};
        EXPECT_EQ(SplitJobLine(buffer.data(), &out), 4);
        EXPECT_EQ(strlen(out.programArgument), c.keptProgram);
        // Compared as text and not only by length: 520 characters must come back as the C and the
        // first 498 N, with nothing shifted.
        EXPECT_EQ(std::string(out.channelArgument), "C" + std::string(c.keptChannel - 1, 'N'));
        // Shows that the part cut from a long token is skipped and not taken for the next token.
        EXPECT_STREQ(out.extraArgument, "DISK");
        EXPECT_STREQ(out.comment, "x\n");
        // Every view lies inside the line's own buffer.
        for (const char* token :
             {out.commandWord, out.programArgument, out.channelArgument, out.extraArgument}) {
            EXPECT_GE(token, buffer.data());
            EXPECT_LT(token, buffer.data() + buffer.size());
        }
    }
}

// A program argument of every length up to 19 ends at each separator, and holds bytes next to the
// letters and blanks (controls, DEL, bytes above 0x7F) that neither end it nor change case.
TEST(ParseJobLine, ArgumentsOfEveryLengthEndAtEverySeparator) {
    // The neighbours of the letter ranges: ` and { stand beside a and z, @ before A. 0xFA is z
    // with the high bit set, so a case change that overlooks that bit would alter it.
    const std::string characters = "az`{@Z\x7f\xe4\xfa\x01\rmnopqrstuvw";
    for (size_t length = 1; length <= characters.size(); ++length) {
        for (char separator : {' ', '\t', '\n'}) {
            SCOPED_TRACE(testing::Message() << length << " " << int(separator));
            std::string program = characters.substr(0, length);
            // With a blank or tab the rest of the line supplies two more tokens; with a line feed
            // the same text lies past the line's end and must be ignored.
            std::string line = "LOAD " + program + separator + "nc = nc1  x\n";
            char buffer[kJobLineBufferSize];
            strcpy(buffer, line.c_str());
            JobLine out{};
            CommandKind kind;
            EXPECT_EQ(ParseJobLine(buffer, &out, &kind), JOB_DONE);
            // The expected text is made one character at a time with the plain helper,
            // independently of how the parser changes case.
            std::string upper = program;
            for (char& c : upper)
                c = text::ToUpperAscii(c);
            EXPECT_EQ(out.programArgument, upper);
            EXPECT_STREQ(out.channelArgument, separator == '\n' ? "" : "NC=NC1");
            // The extra argument keeps its lower-case x, unlike the program and channel arguments,
            // which come back in upper case.
            EXPECT_STREQ(out.extraArgument, separator == '\n' ? "" : "x");
        }
    }
}

// Trailing blanks start no token. The views must still point at an empty string, since
// EXPECT_STREQ tells null from "".
TEST(SplitJobLine, AbsentTokensAreEmptyViews) {
    char buffer[] = "LOAD A   \n";
    JobLine out{};
    EXPECT_EQ(SplitJobLine(buffer, &out), 2);
    EXPECT_STREQ(out.channelArgument, "");
    EXPECT_STREQ(out.extraArgument, "");
}

// Returns 1 when a token follows and 0 at the line feed or the terminator. The cursor moves past
// the blanks in both cases but stays on the character that stopped it, so a line feed is not
// consumed.
TEST(SkipBlanks, StopsOnTokenLineFeedOrEnd) {
    const char* cursor = " \t x";
    EXPECT_EQ(SkipBlanks(&cursor), 1);
    EXPECT_EQ(*cursor, 'x');
    cursor = "  \n";
    EXPECT_EQ(SkipBlanks(&cursor), 0);
    EXPECT_EQ(*cursor, '\n');
    cursor = "\t";
    EXPECT_EQ(SkipBlanks(&cursor), 0);
    EXPECT_EQ(*cursor, '\0');
}

// The whole word has to match: one letter too many (LOADS) or too few (SELEC) is no command, and
// neither is the empty word.
TEST(ClassifyCommand, WholeWordIgnoringAsciiCase) {
    const struct {
        const char* word;
        int kind;
    } cases[] = {{"LOAD", 1},   {"load", 1},   {"Load", 1},   {"COPY", 2},
                 {"copy", 2},   {"SELECT", 3}, {"sElEcT", 3}, {"LOADS", -1},
                 {"LOAD1", -1}, {"", -1},      {"MOVE", -1},  {"SELEC", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ClassifyCommand(c.word), c.kind);
    }
}

// The table that lists and completions offer is the one the classification reads: each of its
// words is its kind in any case, and nothing next to it is a command.
TEST(ClassifyCommand, EveryWordOfTheTableAndNothingBeside) {
    // Collects the kinds in table order, so that the check after the loop notices an entry added,
    // removed or moved.
    std::vector<int> kinds;
    for (const CommandWord& entry : kCommandWords) {
        SCOPED_TRACE(entry.word);
        std::string word = entry.word;
        std::string lower = word;
        // Shifts by the distance between the cases, which holds for words written wholly in
        // capital letters, as the table's must be.
        for (char& c : lower)
            c = char(c - 'A' + 'a');
        EXPECT_EQ(ClassifyCommand(word.c_str()), entry.kind);
        EXPECT_EQ(ClassifyCommand(lower.c_str()), entry.kind);
        // For LOAD these three try LOADL, LOA and XOAD: one letter longer, one shorter, and the
        // right length with a wrong start.
        EXPECT_EQ(ClassifyCommand((word + word[0]).c_str()), kNotACommand);
        EXPECT_EQ(ClassifyCommand(word.substr(0, word.size() - 1).c_str()), kNotACommand);
        EXPECT_EQ(ClassifyCommand(("X" + word.substr(1)).c_str()), kNotACommand);
        kinds.push_back(entry.kind);
    }
    EXPECT_EQ(kinds, (std::vector<int>{kLoadCommand, kCopyCommand, kSelectCommand}));
    EXPECT_EQ(ClassifyCommand("SELECTED"), kNotACommand) << "eight letters, as long as any may be";
    EXPECT_EQ(ClassifyCommand("SELECTEDX"), kNotACommand);
}

// The places of the tokens for messages and editors: where each starts and ends in the line as
// written, its text as split, and where the text ends.
struct PlaceCase {
    const char* name;
    std::string line;
    int count;
    // Where each token starts in the line as written: command word, program, channel and extra
    // argument. An absent token has its offset and its end both at the cut.
    size_t offsets[4];
    // One past the last character of the token in the line. For the channel argument the span may
    // be longer than the text, because it includes the blanks dropped inside.
    size_t ends[4];
    // Null where the text is too long to write out and is checked by its length instead.
    const char* texts[4];
    // Where the splittable text ends: at the first (, ; or #, at a NUL, or at the end of what is
    // read, line feed included.
    size_t cut;
};

// In "select PART1.MPF CH = 1 DISK #first" the channel argument covers 17 to 23, six places for
// the four characters CH=1. DISK follows at 24 to 28, and the # at 29 is the cut.
const PlaceCase kPlaceCases[] = {
    {"plain",
     "LOAD /MPF/P1.MPF NC=NC1\n",
     3,
     {0, 5, 17, 24},
     {4, 16, 23, 24},
     {"LOAD", "/MPF/P1.MPF", "NC=NC1", ""},
     24},
    {"blanks and tabs before each",
     "  \tLOAD\t A \t CH=1\t DISK  X Y\n",
     4,
     {3, 9, 13, 19},
     {7, 10, 17, 23},
     {"LOAD", "A", "CH=1", "DISK"},
     29},
    {"blanks inside the channel argument",
     "select PART1.MPF CH = 1 DISK #first\n",
     4,
     {0, 7, 17, 24},
     {6, 16, 23, 28},
     {"select", "PART1.MPF", "CH=1", "DISK"},
     29},
    {"channel argument swallows short words",
     "COPY A * AB CD\n",
     3,
     {0, 5, 7, 15},
     {4, 6, 14, 15},
     {"COPY", "A", "*ABCD", ""},
     15},
    {"blanks the channel argument drops at the text's end are not its own",
     "LOAD A CH  \n",
     3,
     {0, 5, 7, 12},
     {4, 6, 9, 12},
     {"LOAD", "A", "CH", ""},
     12},
    {"a remark right after a channel argument with a blank inside",
     "LOAD A CH =1;x\n",
     3,
     {0, 5, 7, 12},
     {4, 6, 12, 12},
     {"LOAD", "A", "CH=1", ""},
     12},
    {"a cut ends the tokens",
     "LOAD A ;NC=NC1\n",
     2,
     {0, 5, 7, 7},
     {4, 6, 7, 7},
     {"LOAD", "A", "", ""},
     7},
    {"comment right after a token",
     "LOAD A#B\n",
     2,
     {0, 5, 6, 6},
     {4, 6, 6, 6},
     {"LOAD", "A", "", ""},
     6},
    {"a remark before the comment",
     "LOAD A (x #y",
     2,
     {0, 5, 7, 7},
     {4, 6, 7, 7},
     {"LOAD", "A", "", ""},
     7},
    {"only a remark", "(LOAD A\n", 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {"", "", "", ""}, 0},
    {"command word alone", "  LOAD\n", 1, {2, 7, 7, 7}, {6, 7, 7, 7}, {"LOAD", "", "", ""}, 7},
    {"no token", " \t\n", 0, {3, 3, 3, 3}, {3, 3, 3, 3}, {"", "", "", ""}, 3},
    {"a NUL ends what is split",
     std::string("LOAD A\0;B", 9),
     2,
     {0, 5, 6, 6},
     {4, 6, 6, 6},
     {"LOAD", "A", "", ""},
     6},
    {"one read of 499",
     "LOAD " + std::string(595, 'A') + "#",
     2,
     {0, 5, 499, 499},
     {4, 499, 499, 499},
     {"LOAD", nullptr, "", ""},  // the program argument is checked by length below
     499},
};

TEST(LocateJobLineTokens, PlacesInTheLineAndTextsAsSplit) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        JobLineTokens places;
        // Filled with a nonzero pattern so that a field the function leaves unset does not pass as
        // a zero.
        memset(&places, 0x5A, sizeof places);
        ASSERT_EQ(LocateJobLineTokens(line.c_str(), &places), c.count);
        EXPECT_EQ(places.count, c.count);
        EXPECT_EQ(line, c.line);  // only read
        EXPECT_EQ(places.cut, c.cut);
        // The length stops at a NUL or at 499: it is 6 for "LOAD A" followed by a NUL, and 499 for
        // the 601-character line.
        EXPECT_EQ(places.length, strnlen(line.c_str(), 499));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(places.offsets[i], c.offsets[i]);
            EXPECT_EQ(places.ends[i], c.ends[i]);
            // The split copy keeps each token starting at its offset in the line, so one offset
            // serves for both; only dropped blanks shift characters within the channel argument.
            std::string text = places.split + places.offsets[i];
            if (c.texts[i] != nullptr)
                EXPECT_EQ(text, c.texts[i]);
            else
                EXPECT_EQ(text, std::string(494, 'A'));
        }
    }
}

// Each character of a token as split, found where the line has it: the channel argument's
// blanks are passed over.
TEST(TokenCharacterOffset, TheLinesOwnPlaceOfEachCharacter) {
    // In "LOAD A \tCH=\t N1" the text CH=N1 starts at 8. Its fourth character, N, is found at 13
    // because the tab and blank at 11 and 12 are passed over.
    const struct {
        const char* line;
        int16_t token;
        std::vector<size_t> places;
    } cases[] = {
        {"select PART1.MPF C H = 1 DISK", 2, {17, 19, 21, 23}},
        {"LOAD A \tCH=\t N1", 2, {8, 9, 10, 13, 14}},
        {"  \tLOAD\t A", 0, {3, 4, 5, 6}},
        {"LOAD /MPF/P.MPF", 1, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        JobLineTokens places;
        LocateJobLineTokens(c.line, &places);
        // An assertion, because the loop below uses the table's length to index the split text.
        ASSERT_EQ(strlen(places.split + places.offsets[c.token]), c.places.size());
        for (size_t i = 0; i < c.places.size(); ++i) {
            EXPECT_EQ(TokenCharacterOffset(c.line, places, c.token, i), c.places[i]) << i;
            // Checks the table against the line as well: the character at the expected place must
            // be the one the split text holds.
            EXPECT_EQ(c.line[c.places[i]], places.split[places.offsets[c.token] + i]) << i;
        }
    }
}

// Every row of the split table gives the same tokens through the copy, each found where the
// line has it.
TEST(LocateJobLineTokens, SameTokensAsTheSplit) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(std::string("line: ") + c.line);
        JobLineTokens places;
        ASSERT_EQ(LocateJobLineTokens(c.line, &places), c.count);
        const char* expected[] = {c.command, c.program, c.channel, c.extra};
        // Goes up to the count only, as an absent token has no first character to compare with the
        // line.
        for (int i = 0; i < c.count; ++i) {
            EXPECT_STREQ(places.split + places.offsets[i], expected[i]);
            EXPECT_EQ(c.line[places.offsets[i]], expected[i][0]);
        }
    }
}

}  // namespace
