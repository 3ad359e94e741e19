// The error of a faulty line: where it stands and what it spans, and the names it suggests with
// the columns each would replace, as the editor's quick fixes take them (nothing reads the note's
// words back).
#include "analysis/fault_reasons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "joblist.h"

namespace joblist_tool {

bool operator==(const Suggestion& a, const Suggestion& b) {
    return a.name == b.name && a.startColumn == b.startColumn && a.endColumn == b.endColumn;
}

std::ostream& operator<<(std::ostream& out, const Suggestion& s) {
    return out << s.name << " [" << s.startColumn << ", " << s.endColumn << ")";
}

}  // namespace joblist_tool

namespace {

using joblist_tool::FaultDiagnostic;
using joblist_tool::JobDiagnostic;
using joblist_tool::JobPiece;
using joblist_tool::KnownNames;
using joblist_tool::SessionOutcome;
using joblist_tool::Suggestion;

// The names of a panel with two connected NCs and a set of two channels, one on each, in
// machine-switch mode, with the core's tables behind them.
KnownNames Panel() {
    auto table = std::make_shared<ChannelTable>();
    table->menuActive = 1;
    table->setCount = 1;
    ChannelSet& set = table->sets[0];
    std::strcpy(set.name, "TURNING");
    set.channelCount = 2;
    const char* channels[][2] = {{"T_MAIN", "NC1"}, {"T_SUB", "NC2"}};
    for (int i = 0; i < 2; ++i) {
        std::strcpy(set.channels[i].name, channels[i][0]);
        std::strcpy(set.channels[i].ncName, channels[i][1]);
        set.channels[i].chanNum = 1;
    }
    KnownNames known;
    known.sets = {"TURNING"};
    known.channels = {"T_MAIN", "T_SUB"};
    known.ncs = {"NC1", "NC2"};
    known.machineSwitch = true;
    known.network.channelTable = table;
    known.network.connections.count = 2;
    std::strcpy(known.network.connections.names[0], "NC1");
    std::strcpy(known.network.connections.names[1], "NC2");
    return known;
}

struct FaultCase {
    const char* name;
    std::string text;  // the piece the library refused
    size_t firstColumn;
    int result;
    size_t column, endColumn;
    std::vector<Suggestion> suggestions;
};

const std::vector<FaultCase>& Cases() {
    static const std::vector<FaultCase> cases = {
        {"a misspelt command word",
         "LAOD /MPF/A.MPF NC=NC1\n",
         1,
         JOB_NOT_A_COMMAND,
         1,
         5,
         {{"LOAD", 1, 5}}},
        {"a word near two commands",
         "COPI /MPF/A.MPF\n",
         1,
         JOB_NOT_A_COMMAND,
         1,
         5,
         {{"COPY", 1, 5}}},
        {"a word near none", "XYZZY /MPF/A.MPF\n", 1, JOB_NOT_A_COMMAND, 1, 6, {}},
        {"an unknown NC: its name inside the argument",
         "COPY PART2.MPF NC=NC9\n",
         1,
         JOB_BAD_CHANNEL,
         16,
         22,
         {{"NC1", 19, 22}, {"NC2", 19, 22}}},
        {"blanks inside the argument stay the line's",
         "COPY PART2.MPF NC = NC9\n",
         1,
         JOB_BAD_CHANNEL,
         16,
         24,
         {{"NC1", 21, 24}, {"NC2", 21, 24}}},
        {"an unknown channel",
         "SELECT /MPF/A.MPF CH=T_MIAN\n",
         1,
         JOB_BAD_CHANNEL,
         19,
         28,
         {{"T_MAIN", 22, 28}}},
        {"a piece past a long line's first",
         "LAOD /MPF/A.MPF\n",
         500,
         JOB_NOT_A_COMMAND,
         500,
         504,
         {{"LOAD", 500, 504}}},
        {"a program argument spans the program",
         "LOAD PART1.MPF/X\n",
         1,
         JOB_BAD_ARGUMENT,
         6,
         17,
         {}},
        {"no channel argument marks where one would stand",
         "LOAD /MPF/A.MPF\n",
         1,
         JOB_BAD_CHANNEL,
         16,
         16,
         {}},
    };
    return cases;
}

TEST(FaultReasons, EachFaultSpansItsTokenAndSuggestsNamesWithTheirColumns) {
    for (const FaultCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        JobPiece piece{row.text, 4, row.firstColumn};
        JobDiagnostic fault = FaultDiagnostic("cell.job", SessionOutcome{row.result, 4, 4}, piece,
                                              Panel(), "\\MPF.DIR");
        EXPECT_EQ(fault.line, 4u);
        EXPECT_EQ(fault.column, row.column);
        EXPECT_EQ(fault.endColumn, row.endColumn);
        EXPECT_EQ(fault.suggestions, row.suggestions);
        // Each name offered is said in the message itself, which an editor's inline text shows.
        for (const Suggestion& suggestion : row.suggestions)
            EXPECT_NE(fault.message.find("'" + suggestion.name + "'"), std::string::npos)
                << suggestion.name;
    }
}

// The specific reason comes first and the suggestion is part of it; the result's meaning (the
// code's, in the manual) only where nothing more is known.
TEST(FaultReasons, TheMessageSaysTheReasonFirstWithItsSuggestion) {
    struct Case {
        std::string text;
        int result;
        const char* message;
    };
    for (const Case& row : std::vector<Case>{
             {"LAOD /MPF/A.MPF NC=NC1\n", JOB_NOT_A_COMMAND,
              "'LAOD' is not a command word (LOAD, COPY or SELECT); did you mean 'LOAD'?"},
             {"XYZZY /MPF/A.MPF\n", JOB_NOT_A_COMMAND,
              "'XYZZY' is not a command word (LOAD, COPY or SELECT)"},
             {"LOAD\n", JOB_BAD_ARGUMENT,
              "the command word 'LOAD' stands alone; a program argument must follow"},
             {"SELECT /MPF/*.MPF CH=T_MAIN\n", JOB_BAD_ARGUMENT,
              "'/MPF/*.MPF': SELECT takes no wildcard in its program argument"},
             {"LOAD /MPF/A.MPF CG=TURNIGN\n", JOB_BAD_CHANNEL,
              "unknown channel set 'TURNIGN'; did you mean 'TURNING'?"},
             {"LOAD /MPF/A.MPF CG=ZZZZZZZZ\n", JOB_BAD_CHANNEL, "unknown channel set 'ZZZZZZZZ'"},
             {"COPY PART2.MPF NC=NC9\n", JOB_BAD_CHANNEL,
              "unknown NC 'NC9'; did you mean 'NC1' or 'NC2'?"},
             {"LOAD /MPF/A.MPF T_MAIN\n", JOB_BAD_CHANNEL,
              "'T_MAIN': a channel argument is CG=SET, CH=CHANNEL, CH=NC,NUMBER, NC=NC or *"},
             {"LOAD /MPF/A.MPF\n", JOB_BAD_CHANNEL, "there is no channel argument"},
         }) {
        JobDiagnostic fault = FaultDiagnostic("cell.job", SessionOutcome{row.result, 4, 4},
                                              JobPiece{row.text, 4, 1}, Panel(), "\\MPF.DIR");
        EXPECT_EQ(fault.message, row.message) << row.text;
        EXPECT_TRUE(fault.notes.empty()) << row.text;
    }
}

// Without the piece (the file changed under the command) only the library's count is left: a
// place, nothing to replace.
TEST(FaultReasons, WithoutThePieceTheFaultIsAPlace) {
    JobDiagnostic fault = FaultDiagnostic("cell.job", SessionOutcome{JOB_NOT_A_COMMAND, 9, 9},
                                          std::nullopt, Panel(), "\\MPF.DIR");
    EXPECT_EQ(fault.line, 9u);
    EXPECT_EQ(fault.column, 1u);
    EXPECT_EQ(fault.endColumn, 1u);
    EXPECT_TRUE(fault.suggestions.empty());
}

}  // namespace
