// The editor's requests about a document, answered from its text and its panel: completion, go to
// definition, quick fixes and semantic tokens. Positions come in UTF-16 units and are converted to
// the characters of the job list (one a byte) and back.
#pragma once

#include <string>

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// The line of a request's position, in both forms, and the character it stands at.
struct LineAt {
    std::string line, utf8;
    size_t line_number = 0, character = 0;
};
LineAt PositionIn(const Document& document, const Json& params);

Json Completion(const Document& document, const LoadedPanel& panel, const Json& params);
Json Definition(const Document& document, const LoadedPanel& panel, const Json& params);
// A quick fix for each name that a diagnostic's data suggests, as an edit of the range it names.
Json CodeActions(const Document& document, const Json& params);
Json SemanticTokensOf(const Document& document);

}  // namespace joblist_tool
