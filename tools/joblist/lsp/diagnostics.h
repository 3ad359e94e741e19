// The diagnostics the server publishes for a document: those of `check` on its text, each with the
// editor's range of the token it concerns and a link to the manual's section on its code.
#pragma once

#include <string>

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// What `check` reports about a job list's text (UTF-8, as the editor holds it), as the LSP
// diagnostics of the document `uri`: the text is written in the panel's code page to `file` (a
// file of the host's private TempDir), checked there, and removed. `name` names the job list.
Json JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                        const std::string& text, const std::string& file);

// The diagnostics of `check` on the document's text, written to a file of the private TempDir.
Json Diagnose(const std::string& uri, const Document& document, LoadedPanel& panel);

}  // namespace joblist_tool
