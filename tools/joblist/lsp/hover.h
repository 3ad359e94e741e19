// Hover: the analysis of the line under the cursor, from the core's own run over the document.
#pragma once

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

Json Hover(const Document& document, LoadedPanel& panel, const Json& params);

}  // namespace joblist_tool
