// A line's record in words, the one place the explain table, the page and hover take them from:
// where it writes to, and why it wrote nothing.
#include "views/line_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "joblist.h"

namespace {

using joblist_tool::LineInBrief;
using joblist_tool::LineInWords;
using joblist_tool::LineRecord;
using joblist_tool::LineTarget;
using joblist_tool::TargetWords;
using joblist_tool::WhyNone;

// A channel of -1 means the target is an NC as a whole, so the words name no channel; 3 gives
// "channel 3 of NC NC2". An empty NC name is replaced by a phrase in both forms, so the words
// never end in a bare "NC".
TEST(LineWords, ATargetIsNamedAsTheWarningsNameIt) {
    struct Case {
        LineTarget target;
        const char* words;
    };
    for (const Case& row :
         std::vector<Case>{{{"NC1", -1}, "NC NC1"},
                           {{"NC2", 3}, "channel 3 of NC NC2"},
                           {{"", -1}, "the NC reached without a machine name"},
                           {{"", 1}, "channel 1 of the NC reached without a machine name"}})
        EXPECT_EQ(TargetWords(row.target), row.words);
}

// Builds the least a record needs to be put into words. It leaves the targets, the commands and
// the count of command lines at their defaults, so a test that depends on one of them must set it
// afterwards.
LineRecord Line(int result, const std::string& path, std::vector<LineNote> notes) {
    LineRecord record;
    record.line = 3;
    record.piece = {"LOAD /MPF/A.MPF\n", 3, 1};
    record.result = result;
    record.path = path;
    record.notes = std::move(notes);
    return record;
}

// The result comes first: anything but JOB_DONE is told as an error with its code. A finished line
// with an empty path holds no command. Otherwise the answer is "nothing", followed by the texts of
// the notes, if there are any.
TEST(LineWords, WhyALineWroteNothing) {
    struct Case {
        const char* name;
        LineRecord record;
        std::string why;
    };
    // The expected words are built from the library's own note texts, so rewording a note does not
    // break these cases. What they pin down is the frame: the "nothing: " in front, the "; "
    // between two notes and the order of the notes.
    const std::string missing = LineNoteText(LineNote::kProgramNotFound);
    const std::string extra = LineNoteText(LineNote::kExtraArgumentIgnored);
    for (const Case& row : std::vector<Case>{
             {"a comment", Line(JOB_DONE, "", {}), "(no command)"},
             {"a line left out", Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {LineNote::kProgramNotFound}),
              "nothing: " + missing},
             {"two notes",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF",
                   {LineNote::kProgramNotFound, LineNote::kExtraArgumentIgnored}),
              "nothing: " + missing + "; " + extra},
             {"a program that wrote nothing", Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {}), "nothing"},
             {"a faulty line", Line(JOB_BAD_CHANNEL, "", {}),
              "error: the channel argument cannot be resolved (JOB_BAD_CHANNEL)"}}) {
        EXPECT_EQ(WhyNone(row.record), row.why) << row.name;
    }
}

// Hover says a line with the same words: its targets, its program, what it writes or why not.
TEST(LineWords, HoverTellsTheSameWords) {
    // The target has neither a name nor a channel, so hover must use the same phrase that
    // TargetWords gives for it.
    LineRecord left = Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {LineNote::kProgramNotFound});
    left.resolved = true;
    left.targets = {{"", -1}};
    std::string words = LineInWords(left);
    EXPECT_NE(words.find("targets: the NC reached without a machine name"), std::string::npos)
        << words;
    EXPECT_NE(words.find("program: `\\MPF.DIR\\A.MPF`"), std::string::npos) << words;
    EXPECT_NE(
        words.find("writes nothing: " + std::string(LineNoteText(LineNote::kProgramNotFound))),
        std::string::npos)
        << words;
    // This record has a command but no targets, so the checks below concern only the command block
    // and the absence of a reason.
    LineRecord wrote = Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {});
    wrote.commands = {"JOBLIST: LOAD \\MPF.DIR\\A.MPF"};
    words = LineInWords(wrote);
    // The command must stand alone between the fences, each on its own line, so that its
    // backslashes are shown as they are.
    EXPECT_NE(words.find("```\nJOBLIST: LOAD \\MPF.DIR\\A.MPF\n```"), std::string::npos) << words;
    // Searching for the bare word catches any form of the "writes nothing" sentence next to a
    // command that was written.
    EXPECT_EQ(words.find("nothing"), std::string::npos) << words;
}

// The editor's hint at the end of a line: where it writes, or why not, in the fewest words.
TEST(LineWords, TheBriefOfALine) {
    // Count and targets are columns of their own because Line() does not set them; the loop puts
    // them into a copy of the record.
    struct Case {
        const char* name;
        LineRecord record;
        // Compared with the targets, this decides whether a count is shown: two lines for two NCs
        // read "NC1, NC2", while three lines for one NC read "NC1 (3 lines)".
        size_t commandLines;
        std::vector<LineTarget> targets;
        // Kept apart from the words, since the words alone do not tell: a comment has empty words
        // and writes nothing.
        bool writes;
        std::string words;
    };
    // The brief has shorter words of its own than the note texts, so they are spelled out here. A
    // note does not by itself mean that the line was left out: with an ignored argument and one
    // command line the brief is still "NC1". Of two notes on a line that wrote nothing, only one
    // reason is given, to keep the hint short.
    for (const Case& row : std::vector<Case>{
             {"one NC", Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {}), 1, {{"NC1", -1}}, true, "NC1"},
             {"two NCs",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {}),
              2,
              {{"NC1", -1}, {"NC2", -1}},
              true,
              "NC1, NC2"},
             {"a channel",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {}),
              1,
              {{"NC2", 3}},
              true,
              "NC2 channel 3"},
             {"the NC without a name",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {}),
              1,
              {{"", -1}},
              true,
              "the NC"},
             {"a wildcard of three programs",
              Line(JOB_DONE, "\\MPF.DIR\\*", {}),
              3,
              {{"NC1", -1}},
              true,
              "NC1 (3 lines)"},
             {"written with a note that leaves nothing out",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {LineNote::kExtraArgumentIgnored}),
              1,
              {{"NC1", -1}},
              true,
              "NC1"},
             {"left out",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {LineNote::kProgramNotFound}),
              0,
              {{"NC1", -1}},
              false,
              "left out: not on the drive"},
             {"two reasons",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF",
                   {LineNote::kNoNcVariableService, LineNote::kExtraArgumentNotDisk}),
              0,
              {},
              false,
              "left out: no NC variable service"},
             {"nothing, no reason",
              Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {}),
              0,
              {},
              false,
              "writes nothing"},
             {"a comment", Line(JOB_DONE, "", {}), 0, {}, false, ""},
             {"a faulty line",
              Line(JOB_BAD_CHANNEL, "", {}),
              0,
              {},
              false,
              "error: JOB_BAD_CHANNEL"}}) {
        // The commands themselves stay empty even in the cases that write, so the brief has to
        // work from commandLines and not from the command texts.
        LineRecord record = row.record;
        record.commandLines = row.commandLines;
        record.targets = row.targets;
        joblist_tool::LineBrief brief = LineInBrief(record);
        EXPECT_EQ(brief.writes, row.writes) << row.name;
        EXPECT_EQ(brief.words, row.words) << row.name;
    }
}

}  // namespace
