// The diagnostics the server publishes for a document: those of `check` on its text, each with the
// editor's range of the token it concerns and a link to the manual's section on its code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// The analysis of a job list's text (UTF-8, as the editor holds it) with every line's record: the
// text is written in the panel's code page to `file` (a file of the host's private TempDir),
// analysed there, and removed. `name` names the job list.
std::shared_ptr<const DocumentAnalysis> AnalyseText(Host& host, const std::string& name,
                                                    const std::string& text,
                                                    const std::string& file);
// The analysis of the document's text as it is now, made when it has none.
const DocumentAnalysis* AnalysisOf(Document& document, LoadedPanel& panel);

// The LSP diagnostics of the document `uri` of that text from its analysis.
Json DiagnosticsOf(const DocumentAnalysis& analysis, const std::string& text,
                   const std::vector<size_t>& lineStarts, const std::string& uri);

// What the server publishes for one version of a document: its analysis made and its
// diagnostics taken from it (the benchmark's figure 7).
Json JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                        const std::string& text, const std::string& file);

// The diagnostics of the document's text, or the set-up error of its panel.
Json Diagnose(const std::string& uri, Document& document, LoadedPanel& panel);

}  // namespace joblist_tool
