// The diagnostics the server publishes for a document: those of `check` on its text, each with the
// editor's range of the token it concerns and a link to the manual's section on its code.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// The analysis of a job list's text (UTF-8, as the editor holds it) with every line's record: the
// text is written in the panel's code page to `file` (a file of the host's private TempDir),
// analysed there, and removed. `name` names the job list. `abandoned` is asked between the
// library's steps whether the analysis is still wanted (see JobListAnalysis::abandonedAfter).
std::shared_ptr<const DocumentAnalysis> AnalyseText(Host& host, const std::string& name,
                                                    const std::string& text,
                                                    const std::string& file,
                                                    const Abandoned& abandoned = {});
// The analysis of the document's text as it is now, made when it has none. Null without a panel,
// or when `abandoned` ended the analysis, which is then not kept (`abandonedAfter`: the lines it
// had read).
const DocumentAnalysis* AnalysisOf(Document& document, LoadedPanel& panel,
                                   const Abandoned& abandoned = {},
                                   long long* abandonedAfter = nullptr);

// The LSP diagnostics of the document `uri` of that text from its analysis, as the JSON text of
// an array (a long job list has tens of thousands, written as text at once), after the panel's
// warning when there is one; `count`, when given, says how many.
std::string DiagnosticsOf(const DocumentAnalysis& analysis, const std::string& text,
                          const std::vector<size_t>& lineStarts, const std::string& uri,
                          size_t* count = nullptr, const std::string& panelWarning = "");

// The publishDiagnostics notification of a document's diagnostics.
std::string PublishDiagnostics(const std::string& uri, std::optional<long long> version,
                               const std::string& diagnostics);
// The same of an analysis, written in one pass: no copy of a long array of diagnostics.
std::string PublishedDiagnostics(const std::string& uri, std::optional<long long> version,
                                 const DocumentAnalysis& analysis, const std::string& text,
                                 const std::vector<size_t>& lineStarts, size_t* count = nullptr,
                                 const std::string& panelWarning = "");

// What the server publishes for one version of a document: its analysis made and the
// publishDiagnostics notification written from it (the benchmark's figure 7).
std::string JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                               const std::string& text, const std::string& file,
                               std::optional<long long> version, size_t* count = nullptr);

// The publishDiagnostics notification of the document's version: its diagnostics, or the set-up
// error of its panel; nothing when `abandoned` ended its analysis (as AnalysisOf).
std::optional<std::string> Diagnose(const std::string& uri, Document& document, LoadedPanel& panel,
                                    const Abandoned& abandoned = {},
                                    long long* abandonedAfter = nullptr);

}  // namespace joblist_tool
