// Hover: the line under the cursor in words, looked up in the analysis of the document's version.
#pragma once

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// The analysis of the document's text is made first when it has none.
Json Hover(Document& document, LoadedPanel& panel, const Json& params);
// The look-up alone, in an analysis of the document's text.
Json HoverOf(const Document& document, const DocumentAnalysis& analysed, const Json& params);

}  // namespace joblist_tool
