// A line's record in words, the one place the explain table, the page and hover take them from:
// where it writes to, and why it wrote nothing.
#include "views/line_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "joblist.h"

namespace {

using joblist_tool::LineInWords;
using joblist_tool::LineRecord;
using joblist_tool::LineTarget;
using joblist_tool::TargetWords;
using joblist_tool::WhyNone;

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

LineRecord Line(int result, const std::string& path, std::vector<LineNote> notes) {
    LineRecord record;
    record.line = 3;
    record.piece = {"LOAD /MPF/A.MPF\n", 3, 1};
    record.result = result;
    record.path = path;
    record.notes = std::move(notes);
    return record;
}

TEST(LineWords, WhyALineWroteNothing) {
    struct Case {
        const char* name;
        LineRecord record;
        std::string why;
    };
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
    LineRecord wrote = Line(JOB_DONE, "\\MPF.DIR\\A.MPF", {});
    wrote.commands = {"JOBLIST: LOAD \\MPF.DIR\\A.MPF"};
    words = LineInWords(wrote);
    EXPECT_NE(words.find("```\nJOBLIST: LOAD \\MPF.DIR\\A.MPF\n```"), std::string::npos) << words;
    EXPECT_EQ(words.find("nothing"), std::string::npos) << words;
}

}  // namespace
