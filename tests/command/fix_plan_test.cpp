// check --fix below the command line: which suggestions become edits, and the edits applied to a
// stream of bytes whatever its pieces, leaving every other byte as it was.
#include "analysis/fix_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using joblist_tool::AppliedFix;
using joblist_tool::FixApplier;
using joblist_tool::FixEdit;
using joblist_tool::JobDiagnostic;
using joblist_tool::PlanFixes;
using joblist_tool::Suggestion;

JobDiagnostic Offering(size_t line, std::vector<Suggestion> suggestions) {
    JobDiagnostic diagnostic;
    diagnostic.line = line;
    // Read before the move below, which would leave the list without its first suggestion.
    diagnostic.column = suggestions.empty() ? 1 : suggestions[0].startColumn;
    diagnostic.suggestions = std::move(suggestions);
    return diagnostic;
}

TEST(PlanFixes, TakesOnlySuggestionsWithoutARival) {
    std::vector<JobDiagnostic> diagnostics = {
        Offering(4, {{"T_MAIN", 23, 29}}),
        Offering(2, {{"LOAD", 1, 5}}),
        Offering(3, {{"NC1", 21, 24}, {"NC2", 21, 24}}),  // which one is the user's to say
        Offering(5, {}),
        Offering(6, {{"LOAD", 1, 5}}),  // two findings at one place that disagree
        Offering(6, {{"COPY", 1, 5}}),
        Offering(7, {{"T_SUB", 10, 15}}),  // overlapping edits of one line
        Offering(7, {{"M_MAIN", 12, 18}}),
        Offering(8, {{"LOAD", 1, 5}}),  // the same edit twice is one edit
        Offering(8, {{"LOAD", 1, 5}}),
    };
    std::vector<FixEdit> edits = PlanFixes(diagnostics);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].line, 2u);
    EXPECT_EQ(edits[0].replacement, "LOAD");
    EXPECT_EQ(edits[1].line, 4u);
    EXPECT_EQ(edits[1].startColumn, 23u);
    EXPECT_EQ(edits[1].endColumn, 29u);
    EXPECT_EQ(edits[2].line, 8u);
}

struct ApplyCase {
    const char* name;
    std::string input;
    std::vector<FixEdit> edits;
    bool found;
    std::string output;  // when found
};

// Feeds the input in chunks of `piece` bytes, the last one possibly shorter, and collects what the
// applier passes to its sink. The sink holds a reference to output, which is therefore declared
// before the applier. Finish comes after the last Add, and its result says whether every edit
// found its place.
std::string Apply(const ApplyCase& c, size_t piece, bool& found, std::vector<AppliedFix>& applied) {
    std::string output;
    FixApplier applier(c.edits, [&output](const char* bytes, size_t length) {
        output.append(bytes, length);
        return true;
    });
    for (size_t at = 0; at < c.input.size(); at += piece)
        applier.Add(c.input.data() + at, std::min(piece, c.input.size() - at));
    found = applier.Finish();
    applied = applier.Applied();
    return output;
}

TEST(FixApplier, EditsOnlyTheBytesNamedInAnyPieces) {
    // The length is given because a string made from the bare literal would end at the NUL.
    const std::string nul("A\0B", 3);
    // Columns count bytes from 1 with the end exclusive, and refer to the line as it was read. In
    // "CH=AB CH=ABCDEF" the second edit, [13, 16), still means "DEF" although the first has made
    // the line two bytes longer.
    const std::vector<ApplyCase> cases = {
        {"crlf",
         "LAOD X\r\nCOPY Y CH=T_MAIM\r\n",
         {{1, 1, 5, "LOAD"}, {2, 11, 17, "T_MAIN"}},
         true,
         "LOAD X\r\nCOPY Y CH=T_MAIN\r\n"},
        {"no line feed at the end",
         "; c\nSELECT A CH=T_MAIM",
         {{2, 13, 19, "T_MAIN"}},
         true,
         "; c\nSELECT A CH=T_MAIN"},
        {"a lone CR is a byte of the line",
         "; a\rLAOD X\n",
         {{1, 5, 9, "LOAD"}},
         true,
         "; a\rLOAD X\n"},
        {"NUL and 8-bit bytes kept",
         nul + "\xe9\nLAOD\n",
         {{2, 1, 5, "LOAD"}},
         true,
         nul + "\xe9\nLOAD\n"},
        {"longer and shorter names",
         "CH=AB CH=ABCDEF\n",
         {{1, 4, 6, "ABCD"}, {1, 13, 16, "X"}},
         true,
         "CH=ABCD CH=ABCX\n"},
        {"a line the file lacks", "LAOD\n", {{3, 1, 5, "LOAD"}}, false, ""},
        {"an edit across a line end", "LA\nOD\n", {{1, 1, 5, "LOAD"}}, false, ""},
        {"an edit past the end of the file", "LAO", {{1, 1, 5, "LOAD"}}, false, ""},
    };
    for (const ApplyCase& c : cases) {
        // Pieces of one byte split every name and part each CR from its LF; 64 is longer than any
        // input here, so that run takes it whole.
        for (size_t piece : {size_t(1), size_t(2), size_t(64)}) {
            bool found = false;
            std::vector<AppliedFix> applied;
            std::string output = Apply(c, piece, found, applied);
            EXPECT_EQ(found, c.found) << c.name << ", pieces of " << piece;
            // When an edit has no place only the verdict counts: the output is not compared, as a
            // stream may have passed bytes on before the failure shows.
            if (!c.found)
                continue;
            EXPECT_EQ(output, c.output) << c.name << ", pieces of " << piece;
            // Stops the test before applied[0] is read from an empty list.
            ASSERT_EQ(applied.size(), c.edits.size()) << c.name;
            EXPECT_EQ(applied[0].line, c.edits[0].line) << c.name;
            EXPECT_EQ(applied[0].column, c.edits[0].startColumn) << c.name;
            EXPECT_EQ(applied[0].after, c.edits[0].replacement) << c.name;
        }
    }
}

TEST(FixApplier, TellsTheBytesItReplaced) {
    ApplyCase c{
        "", "COPY /A.SPF CH=T_MAIM\nLAOD\n", {{1, 16, 22, "T_MAIN"}, {2, 1, 5, "LOAD"}}, true, ""};
    bool found = false;
    std::vector<AppliedFix> applied;
    // Pieces of 3 cut both names: T_MAIM, bytes 16 to 21, arrives as "T_M" and "AIM", and LAOD as
    // "LA" after the line feed and "OD" before the next. The bytes reported as replaced must be
    // joined again.
    Apply(c, 3, found, applied);
    ASSERT_TRUE(found);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].before, "T_MAIM");
    EXPECT_EQ(applied[1].before, "LAOD");
    EXPECT_EQ(applied[1].line, 2u);
}

TEST(FixApplier, AWriteThatFailsFailsTheFix) {
    FixApplier applier({{1, 1, 5, "LOAD"}}, [](const char*, size_t) { return false; });
    // The result of Add is not looked at: Finish has to report the failure, whenever the sink was
    // called.
    applier.Add("LAOD\n", 5);
    EXPECT_FALSE(applier.Finish());
}

}  // namespace
