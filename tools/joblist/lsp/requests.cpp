/*
 * Answers requests about a document by converting the editor's position, handing the line to the
 * look-ups of features.h and shaping what they find as LSP results. PositionIn is the shared way
 * in for completion and definition. Members that a request must have are read with at(), which
 * throws when they are missing; the server answers that, like InvalidParams, with an error and
 * goes on.
 */
#include "lsp/requests.h"

#include <vector>

#include "lsp/features.h"
#include "lsp/json_rpc.h"
#include "lsp/positions.h"
#include "support/code_page.h"
#include "support/uri.h"

namespace joblist_tool {

// A line past the last gives an empty line and character 0, and a character past the end of a line
// gives the line's end, so the look-ups get a character within their line.
LineAt PositionIn(const Document& document, const Json& params) {
    const Json& position = params.at("position");
    LineAt at;
    at.line_number = PositionNumber(position.at("line"));
    at.utf8 = LineOf(document.text, document.lineStarts, at.line_number);
    at.line = Windows1252FromUtf8(at.utf8);
    at.character = CharacterCount(at.utf8, PositionNumber(position.at("character")));
    return at;
}

Json Completion(const Document& document, const LoadedPanel& panel, const Json& params) {
    LineAt at = PositionIn(document, params);
    Json items = CompletionItems(panel.tables, at.line, at.character);
    // The ranges of the items' edits are characters; the editor counts UTF-16 units.
    for (Json& item : items) {
        if (Json* edit = item.contains("textEdit") ? &item["textEdit"] : nullptr) {
            for (const char* side : {"start", "end"}) {
                // CompletionItems is given one line and no number, so the line is filled in here.
                // The character is read and replaced in place, so this must run just once for each
                // side.
                Json& position = (*edit)["range"][side];
                position["line"] = at.line_number;
                position["character"] = Utf16Offset(at.utf8, position["character"].get<size_t>());
            }
        }
    }
    return Json{{"isIncomplete", false}, {"items", items}};
}

Json Definition(const Document& document, const LoadedPanel& panel, const Json& params) {
    LineAt at = PositionIn(document, params);
    Json locations = Json::array();
    for (const DefinitionPlace& place :
         Definitions(panel.tables, at.line, at.character, panel.options.defaultDirectory)) {
        // The range is empty, at the start of the line: the editor only needs a place to go to.
        locations.push_back(
            Json{{"uri", UriOfPath(place.file)}, {"range", RangeOf(place.line, 0, 0)}});
    }
    return locations;
}

// The fixes come from the `data` that the editor sends back with each diagnostic, so neither the
// text nor the panel is looked at. A diagnostic without a list of suggestions is passed over, but
// a malformed suggestion throws and fails the whole request.
Json CodeActions(const Document&, const Json& params) {
    Json actions = Json::array();
    const Json* context = Member(params, "context");
    const Json* diagnostics = context != nullptr ? Member(*context, "diagnostics") : nullptr;
    if (diagnostics == nullptr || !diagnostics->is_array())
        return actions;
    std::string uri = DocumentUri(params);
    for (const Json& diagnostic : *diagnostics) {
        const Json* data = Member(diagnostic, "data");
        const Json* suggestions = data != nullptr ? Member(*data, "suggestions") : nullptr;
        if (suggestions == nullptr || !suggestions->is_array())
            continue;
        for (const Json& suggestion : *suggestions) {
            const Json& range = suggestion.at("range");
            for (const char* side : {"start", "end"}) {
                // Called for the check alone: it throws on a number that is no position, before
                // the range is sent back in an edit.
                PositionNumber(range.at(side).at("line"));
                PositionNumber(range.at(side).at("character"));
            }
            std::string name = suggestion.at("name").get<std::string>();
            Json edit{{"range", range}, {"newText", name}};
            // LSP maps each URI to a list of edits, hence the braces around the single one.
            Json change{{"changes", Json{{uri, {edit}}}}};
            actions.push_back(Json{{"title", "Change to '" + name + "'"},
                                   {"kind", "quickfix"},
                                   {"diagnostics", {diagnostic}},
                                   {"edit", change}});
        }
    }
    return actions;
}

Json SemanticTokensOf(const Document& document) {
    std::vector<std::string> utf8Lines = TextLines(document.text);
    std::vector<std::string> lines;
    for (const std::string& line : utf8Lines)
        lines.push_back(Windows1252FromUtf8(line));
    // Both forms go along, with the same line at the same index.
    return Json{{"data", SemanticTokens(lines, utf8Lines)}};
}

}  // namespace joblist_tool
