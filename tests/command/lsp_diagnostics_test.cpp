// The server's diagnostics from an analysis: the range is the diagnostic's own columns in the
// editor's UTF-16 units, the names it suggests go into its data with the range each replaces,
// and a quick fix is made of that data alone.
#include "lsp/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "lsp/positions.h"
#include "lsp/requests.h"

namespace {

using joblist_tool::DocumentAnalysis;
using joblist_tool::JobDiagnostic;
using joblist_tool::Json;

Json Range(size_t line, size_t start, size_t end) {
    return Json{{"start", Json{{"line", line}, {"character", start}}},
                {"end", Json{{"line", line}, {"character", end}}}};
}

// Line 2 starts with a character above U+FFFF (two UTF-16 units) and one of two bytes: "NC=NC9"
// stands at columns 4 to 9 of the line, UTF-16 units 4 to 10 (the end excluded), and its NC name
// at columns 7 to 9, units 7 to 10.
const std::string kText = "; head\n\xF0\x9F\x98\x80\xC3\xA9 NC=NC9 tail\n";

DocumentAnalysis Analysed() {
    JobDiagnostic fault;
    fault.file = "cell.job";
    fault.line = 2;
    fault.column = 4;
    fault.endColumn = 10;
    fault.message = "the channel argument cannot be resolved: 'NC=NC9'";
    fault.code = "JOB_BAD_CHANNEL";
    fault.notes = {"did you mean the NC 'NC1' or 'NC2'?"};
    fault.suggestions = {{"NC1", 7, 10}, {"NC2", 7, 10}};
    JobDiagnostic place;
    place.file = "cell.job";
    place.line = 2;
    place.column = place.endColumn = 11;
    place.severity = joblist_tool::Severity::kWarning;
    place.code = "ignored-argument";
    DocumentAnalysis analysed;
    analysed.analysis.diagnostics = {fault, place};
    return analysed;
}

TEST(LspDiagnostics, RangesAndSuggestionsInTheEditorsUnits) {
    Json diagnostics = Json::parse(joblist_tool::DiagnosticsOf(
        Analysed(), kText, joblist_tool::LineStarts(kText), "file:///c"));
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0]["range"], Range(1, 4, 10));
    Json suggestions = Json::array({Json{{"name", "NC1"}, {"range", Range(1, 7, 10)}},
                                    Json{{"name", "NC2"}, {"range", Range(1, 7, 10)}}});
    EXPECT_EQ(diagnostics[0]["data"], (Json{{"suggestions", suggestions}}));
    // A place of no token is an empty range, and it suggests nothing.
    EXPECT_EQ(diagnostics[1]["range"], Range(1, 11, 11));
    EXPECT_FALSE(diagnostics[1].contains("data"));
}

TEST(LspDiagnostics, AQuickFixIsMadeOfTheDataAlone) {
    Json diagnostics = Json::parse(joblist_tool::DiagnosticsOf(
        Analysed(), kText, joblist_tool::LineStarts(kText), "file:///c"));
    // The notes' words are no source of names: a diagnostic without data gets no quick fix.
    Json worded = diagnostics[0];
    worded.erase("data");
    joblist_tool::Document document;
    document.SetText(kText);
    Json params{{"textDocument", {{"uri", "file:///c"}}},
                {"range", Range(1, 4, 10)},
                {"context", {{"diagnostics", Json::array({diagnostics[0], worded})}}}};
    Json actions = joblist_tool::CodeActions(document, params);
    ASSERT_EQ(actions.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        std::string name = i == 0 ? "NC1" : "NC2";
        EXPECT_EQ(actions[i]["title"], "Change to '" + name + "'");
        EXPECT_EQ(actions[i]["edit"]["changes"]["file:///c"][0],
                  (Json{{"range", Range(1, 7, 10)}, {"newText", name}}));
    }
}

}  // namespace
