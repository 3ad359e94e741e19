#include "lsp/hover.h"

#include <vector>

#include "lsp/diagnostics.h"
#include "lsp/requests.h"
#include "support/code_page.h"
#include "views/line_words.h"

namespace joblist_tool {

Json Hover(Document& document, LoadedPanel& panel, const Json& params) {
    PositionIn(document, params);  // a position of the wrong form is refused before any analysis
    const DocumentAnalysis* analysed = AnalysisOf(document, panel);
    return analysed != nullptr ? HoverOf(document, *analysed, params) : Json();
}

// A line after a faulty line has its record too: the analysis went on from the next line.
Json HoverOf(const Document& document, const DocumentAnalysis& analysed, const Json& params) {
    LineAt at = PositionIn(document, params);
    if (!analysed.unwritten.empty())
        return Json();
    const JobListAnalysis& analysis = analysed.analysis;
    std::vector<LineRecord> records = analysis.lines.OfFileLine(at.line_number + 1);
    if (records.empty() && !analysis.unanalysed.empty()) {
        return Json{{"contents", Json{{"kind", "plaintext"},
                                      {"value", Utf8FromWindows1252(analysis.unanalysed)}}}};
    }
    if (records.empty())
        return Json();
    std::string text;
    for (const LineRecord& record : records)
        text += LineInWords(record);
    return Json{{"contents", Json{{"kind", "markdown"}, {"value", Utf8FromWindows1252(text)}}}};
}

}  // namespace joblist_tool
