/*
 * Turns the line records of an analysis into short labels at the line ends of the range the editor
 * asks for. The records of a line are joined into one label, and a line whose records say nothing
 * gets no hint.
 */
#include "lsp/inlay_hints.h"

#include <algorithm>

#include "lsp/json_rpc.h"
#include "lsp/positions.h"
#include "support/code_page.h"
#include "views/line_words.h"

namespace joblist_tool {

Json InlayHints(const Document& document, const DocumentAnalysis* analysed, const Json& params) {
    Json hints = Json::array();
    if (analysed == nullptr || !analysed->unwritten.empty())
        return hints;
    const Json& range = params.at("range");
    size_t first = PositionNumber(range.at("start").at("line"));
    size_t last = PositionNumber(range.at("end").at("line"));
    // The range may end past the text. One that also starts past it leaves `first` above `last`,
    // so the loop does not run.
    last = std::min(last, document.lineStarts.size() - 1);
    for (size_t line = first; line <= last; ++line) {
        // A line longer than the library reads is several pieces; each says its own.
        std::string label;
        for (const LineRecord& record : analysed->analysis.lines.OfFileLine(line + 1)) {
            LineBrief brief = LineInBrief(record);
            if (brief.words.empty())
                continue;
            std::string words = (brief.writes ? "\u2192 " : "") + Utf8FromWindows1252(brief.words);
            // Pieces that say the same give their words once.
            if (label.find(words) == std::string::npos)
                label += (label.empty() ? "" : "; ") + words;
        }
        if (label.empty())
            continue;
        std::string utf8 = LineOf(document.text, document.lineStarts, line);
        // A line has no more characters than bytes, so its byte count as the character count
        // reaches its end.
        Json position{{"line", line}, {"character", Utf16Offset(utf8, utf8.size())}};
        hints.push_back(Json{{"position", position}, {"label", label}, {"paddingLeft", true}});
    }
    return hints;
}

}  // namespace joblist_tool
