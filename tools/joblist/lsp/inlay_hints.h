// Inlay hints: after each job line, what it writes or why nothing, from the record of the line in
// the analysis of the document's version.
#pragma once

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// The InlayHint[] of the lines of the params' range, at the end of each line; none without an
// analysis.
Json InlayHints(const Document& document, const DocumentAnalysis* analysed, const Json& params);

}  // namespace joblist_tool
