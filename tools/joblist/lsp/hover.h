// Hover: the token under the cursor in words, looked up in the analysis of the document's
// version and the panel's names.
#pragma once

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// The analysis of the document's text is made first when it has none.
Json Hover(Document& document, LoadedPanel& panel, const Json& params);
// The look-up alone, in an analysis of the document's text. On a channel argument it tells the
// names of the panel's tables (a channel: its NC, number, sets and texts in each language file; a
// set: its channels; an NC: its text and channels); on the program its path, what the analysis
// made of it and the trees of the drive that have it; on the command word what the line does;
// elsewhere, or without the panel, the line's record.
Json HoverOf(const Document& document, const DocumentAnalysis& analysed, const Json& params,
             const LoadedPanel* panel = nullptr);

}  // namespace joblist_tool
