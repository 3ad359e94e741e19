// diff's comparison: the shortest edit script between two sequences of command lines, the
// removals of a changed run before its additions, and a line written at another place shown as a
// move on both sides.
#include "analysis/command_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using joblist_tool::DiffCommandFiles;
using joblist_tool::EditScript;
using joblist_tool::EditStep;
using joblist_tool::WrittenLine;

std::vector<std::string> Letters(const std::string& text) {
    std::vector<std::string> items;
    for (char c : text)
        items.push_back(std::string(1, c));
    return items;
}

// The script as text: each step's sign and the item it stands for.
std::string Script(const std::string& before, const std::string& after) {
    std::string text;
    for (const EditStep& step : EditScript(Letters(before), Letters(after)))
        text += std::string(1, step.sign) +
                (step.sign == '+' ? after[step.newIndex] : before[step.oldIndex]);
    return text;
}

TEST(EditScript, IsShortestWithRemovalsFirst) {
    struct Case {
        const char* before;
        const char* after;
        const char* script;
    };
    const Case cases[] = {
        {"", "", ""},
        {"abc", "abc", " a b c"},
        {"", "ab", "+a+b"},
        {"ab", "", "-a-b"},
        {"abcd", "abxd", " a b-c+x d"},
        {"abcd", "acd", " a-b c d"},
        {"abc", "bca", "-a b c+a"},
        // The classic example: five edits, no fewer.
        {"abcabba", "cbabac", "-a-b c+b a b-b a+c"},
        {"xaby", "xcdy", " x-a-b+c+d y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        std::string script = Script(c.before, c.after);
        EXPECT_EQ(script, c.script);
        // Applying it gives the new sequence back, whatever the script's shape.
        std::string kept, made;
        for (size_t i = 0; i < script.size(); i += 2) {
            if (script[i] != '-')
                made += script[i + 1];
            if (script[i] != '+')
                kept += script[i + 1];
        }
        EXPECT_EQ(kept, c.before);
        EXPECT_EQ(made, c.after);
    }
}

TEST(EditScript, TooManyEditsShowTheMiddleRemovedAndAddedWhole) {
    // 3000 edits apart, with one line both share in the middle, which a search within bounds
    // would keep.
    std::vector<std::string> before = {"head"}, after = {"head"};
    for (int i = 0; i < 1500; ++i) {
        if (i == 750) {
            before.push_back("shared");
            after.push_back("shared");
        }
        before.push_back("old " + std::to_string(i));
        after.push_back("new " + std::to_string(i));
    }
    before.push_back("tail");
    after.push_back("tail");
    std::vector<EditStep> steps = EditScript(before, after);
    ASSERT_EQ(steps.size(), 3004u);
    EXPECT_EQ(steps.front().sign, ' ');
    EXPECT_EQ(steps.back().sign, ' ');
    EXPECT_EQ(steps.back().oldIndex, 1502u);
    EXPECT_EQ(steps.back().newIndex, 1502u);
    for (size_t i = 1; i <= 1501; ++i) {
        EXPECT_EQ(steps[i].sign, '-');
        EXPECT_EQ(steps[i].oldIndex, i);
        EXPECT_EQ(steps[1501 + i].sign, '+');
        EXPECT_EQ(steps[1501 + i].newIndex, i);
    }
}

TEST(DiffCommandFiles, AMovedLineNamesItsOtherPlaceOnBothSides) {
    const std::vector<WrittenLine> before = {
        {"LOAD A", "old.job", 1}, {"COPY L", "old.job", 2}, {"LOAD B", "old.job", 3}};
    const std::vector<WrittenLine> after = {{"LOAD A", "new.job", 1},
                                            {"LOAD C", "new.job", 2},
                                            {"LOAD B", "new.job", 3},
                                            {"COPY L", "new.job", 4}};
    joblist_tool::CommandFileDiff diff = DiffCommandFiles(before, after);
    ASSERT_EQ(diff.changes.size(), 3u);
    EXPECT_EQ(diff.moves, 1u);
    const joblist_tool::LineChange& removed = diff.changes[0];
    EXPECT_EQ(removed.sign, '-');
    EXPECT_EQ(removed.line.text, "COPY L");
    EXPECT_TRUE(removed.moved);
    EXPECT_EQ(removed.movedPlace.fileLine, 4u);
    EXPECT_EQ(diff.changes[1].line.text, "LOAD C");
    EXPECT_FALSE(diff.changes[1].moved);
    EXPECT_EQ(diff.changes[2].sign, '+');
    EXPECT_TRUE(diff.changes[2].moved);
    EXPECT_EQ(diff.changes[2].movedPlace.file, "old.job");
    EXPECT_EQ(diff.changes[2].movedPlace.fileLine, 2u);
    EXPECT_EQ(diff.changes[2].index, 3u);
}

}  // namespace
