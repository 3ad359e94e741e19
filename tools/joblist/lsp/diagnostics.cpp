#include "lsp/diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis/job_analysis.h"
#include "lsp/json_rpc.h"
#include "lsp/positions.h"
#include "support/ascii.h"
#include "support/code_page.h"
#include "support/file_kind.h"
#include "support/uri.h"

namespace joblist_tool {
namespace {

constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;

int SeverityOf(Severity severity) {
    switch (severity) {
        case Severity::kError:
            return kSeverityError;
        case Severity::kWarning:
            return kSeverityWarning;
        case Severity::kNote:
            break;
    }
    return kSeverityInformation;
}

// The manual that diagnostics link to: the address the build was given, else the manual installed
// beside the command, else (a command of the build tree) the manual's source; none when neither
// is there, rather than a link that leads nowhere.
const std::string& ManualUri() {
    static const std::string uri = [] {
        if (*JOBLIST_DOCS_URL != '\0')
            return std::string(JOBLIST_DOCS_URL);
        for (const char* relative : {JOBLIST_INSTALL_MANUAL, JOBLIST_BUILD_MANUAL}) {
            std::string path = AbsolutePath(CommandDirectory() + "/" + relative);
            if (!path.empty() && KindOf(path) == EntryKind::kFile)
                return UriOfPath(path);
        }
        return std::string();
    }();
    return uri;
}

// The section of the command's manual that explains a code: its heading is the code.
std::string CodeExplanation(const std::string& code) {
    return ManualUri() + "#" + ToLowerAscii(code);
}

// The editor's range of columns (from 1, the end excluded) of a line: UTF-16 units.
Json ColumnRange(size_t line, const std::string& utf8Line, size_t start, size_t end) {
    size_t from = start == 0 ? 0 : start - 1;
    size_t to = std::max(end == 0 ? 0 : end - 1, from);
    return RangeOf(line, Utf16Offset(utf8Line, from), Utf16Offset(utf8Line, to));
}

// The diagnostic's range is the token it concerns, its data the names a quick fix may put in
// place of what the library refused, each with the range it replaces (as clangd's fixes and
// ruff's diagnostic data carry them): the quick fixes are made of that data alone.
Json DiagnosticJson(const JobDiagnostic& found, const std::string& text,
                    const std::vector<size_t>& lineStarts, const std::string& uri) {
    size_t line = found.line == 0 ? 0 : found.line - 1;
    std::string utf8 = LineOf(text, lineStarts, line);
    Json range = ColumnRange(line, utf8, found.column, found.endColumn);
    Json diagnostic{
        {"range", range},      {"severity", SeverityOf(found.severity)},
        {"code", found.code},  {"codeDescription", Json{{"href", CodeExplanation(found.code)}}},
        {"source", "joblist"}, {"message", Utf8FromWindows1252(found.message)},
    };
    if (ManualUri().empty())
        diagnostic.erase("codeDescription");
    if (!found.notes.empty()) {
        Json related = Json::array();
        for (const std::string& note : found.notes) {
            related.push_back(Json{{"location", Json{{"uri", uri}, {"range", range}}},
                                   {"message", Utf8FromWindows1252(note)}});
        }
        diagnostic["relatedInformation"] = related;
    }
    if (!found.suggestions.empty()) {
        Json suggestions = Json::array();
        for (const Suggestion& suggestion : found.suggestions) {
            suggestions.push_back(Json{
                {"name", Utf8FromWindows1252(suggestion.name)},
                {"range", ColumnRange(line, utf8, suggestion.startColumn, suggestion.endColumn)}});
        }
        diagnostic["data"] = Json{{"suggestions", suggestions}};
    }
    return diagnostic;
}

}  // namespace

Json Diagnose(const std::string& uri, Document& document, LoadedPanel& panel) {
    const DocumentAnalysis* analysis = AnalysisOf(document, panel);
    if (analysis == nullptr) {
        return Json::array({Json{{"range", RangeOf(0, 0, 0)},
                                 {"severity", kSeverityError},
                                 {"source", "joblist"},
                                 {"message", Utf8FromWindows1252(panel.setupError)}}});
    }
    return DiagnosticsOf(*analysis, document.text, document.lineStarts, uri);
}

std::shared_ptr<const DocumentAnalysis> AnalyseText(Host& host, const std::string& name,
                                                    const std::string& text,
                                                    const std::string& file) {
    auto analysed = std::make_shared<DocumentAnalysis>();
    if (!WriteJobList(file, text)) {
        analysed->unwritten = "cannot write the job list to " + file;
        return analysed;
    }
    // Each version is analysed against the drive as it is now; unchanged folders keep their lists.
    if (host.drive)
        host.drive->NewRound();
    // Every line is kept for hover, which says what a line writes, not what the services were
    // asked for it; and the editor gets every diagnostic.
    analysed->analysis =
        AnalyseJobList(host, name, file, KeptLines::kAllLines, false, KeptCount(0));
    std::remove(file.c_str());
    return analysed;
}

const DocumentAnalysis* AnalysisOf(Document& document, LoadedPanel& panel) {
    if (!panel.host)
        return nullptr;
    if (!document.analysis) {
        std::string file = DocumentFile(*panel.host);
        std::string name = document.path.empty() ? file : document.path;
        document.analysis = AnalyseText(*panel.host, name, document.text, file);
    }
    return document.analysis.get();
}

Json DiagnosticsOf(const DocumentAnalysis& analysed, const std::string& text,
                   const std::vector<size_t>& lineStarts, const std::string& uri) {
    Json diagnostics = Json::array();
    if (!analysed.unwritten.empty()) {
        diagnostics.push_back(Json{{"range", RangeOf(0, 0, 0)},
                                   {"severity", kSeverityError},
                                   {"source", "joblist"},
                                   {"message", analysed.unwritten}});
        return diagnostics;
    }
    const JobListAnalysis& analysis = analysed.analysis;
    for (const JobDiagnostic& found : analysis.diagnostics)
        diagnostics.push_back(DiagnosticJson(found, text, lineStarts, uri));
    // Where the analysis stopped, at the last faulty line: what follows has no diagnostics.
    if (!analysis.stoppedAt.empty() && !analysis.faultyLines.empty()) {
        size_t line = analysis.faultyLines.back().diagnostic.line;
        diagnostics.push_back(Json{{"range", RangeOf(line == 0 ? 0 : line - 1, 0, 0)},
                                   {"severity", kSeverityInformation},
                                   {"source", "joblist"},
                                   {"message", analysis.stoppedAt}});
    }
    return diagnostics;
}

Json JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                        const std::string& text, const std::string& file) {
    std::shared_ptr<const DocumentAnalysis> analysed = AnalyseText(host, name, text, file);
    return DiagnosticsOf(*analysed, text, LineStarts(text), uri);
}

}  // namespace joblist_tool
