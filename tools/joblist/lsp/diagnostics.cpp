#include "lsp/diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// A range on one line, in UTF-16 units.
void WriteRange(JsonWriter& out, size_t line, size_t start, size_t end) {
    long long at = static_cast<long long>(line);
    out.Object().Key("start").Object().Key("line").Number(at);
    out.Key("character").Number(static_cast<long long>(start)).End();
    out.Key("end").Object().Key("line").Number(at);
    out.Key("character").Number(static_cast<long long>(end)).End().End();
}

// The editor's range of columns (from 1, the end excluded) of a line.
void WriteColumns(JsonWriter& out, size_t line, const std::string& utf8Line, size_t start,
                  size_t end) {
    size_t from = start == 0 ? 0 : start - 1;
    size_t to = std::max(end == 0 ? 0 : end - 1, from);
    WriteRange(out, line, Utf16Offset(utf8Line, from), Utf16Offset(utf8Line, to));
}

// A diagnostic of the command itself, at the start of a line.
void WriteMessage(JsonWriter& out, size_t line, int severity, const std::string& message) {
    out.Object().Key("range");
    WriteRange(out, line, 0, 0);
    out.Key("severity").Number(severity).Key("source").String("joblist");
    out.Key("message").String(message).End();
}

// What the diagnostics of one document share, kept from one to the next: a long job list has
// tens of thousands, mostly of a few codes, and each would otherwise make its texts anew.
struct DiagnosticWriting {
    const std::string& text;
    const std::vector<size_t>& lineStarts;
    const std::string& uri;
    std::string line;        // the diagnostic's line, in UTF-8
    std::string code, link;  // the code of the diagnostic before, and its manual's section
    std::string converted;   // a text of the code page in UTF-8
};

// A text of the code page in UTF-8: most are ASCII, the same bytes.
const std::string& Utf8Of(const std::string& text, std::string& converted) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            converted = Utf8FromWindows1252(text);
            return converted;
        }
    }
    return text;
}

// The diagnostic's range is the token it concerns, its data the names a quick fix may put in
// place of what the library refused, each with the range it replaces (as clangd's fixes and
// ruff's diagnostic data carry them): the quick fixes are made of that data alone. Written as
// text directly: a long job list has tens of thousands.
void WriteDiagnostic(JsonWriter& out, const JobDiagnostic& found, DiagnosticWriting& writing) {
    size_t line = found.line == 0 ? 0 : found.line - 1;
    std::string& utf8 = writing.line;
    CopyLine(writing.text, writing.lineStarts, line, utf8);
    out.Object().Key("range");
    WriteColumns(out, line, utf8, found.column, found.endColumn);
    out.Key("severity").Number(SeverityOf(found.severity)).Key("code").String(found.code);
    if (!ManualUri().empty()) {
        if (writing.code != found.code || writing.link.empty()) {
            writing.code = found.code;
            writing.link = CodeExplanation(found.code);
        }
        out.Key("codeDescription").Object().Key("href").String(writing.link).End();
    }
    out.Key("source").String("joblist").Key("message").String(
        Utf8Of(found.message, writing.converted));
    if (!found.notes.empty()) {
        out.Key("relatedInformation").Array();
        for (const std::string& note : found.notes) {
            out.Object().Key("location").Object().Key("uri").String(writing.uri);
            out.Key("range");
            WriteColumns(out, line, utf8, found.column, found.endColumn);
            out.End().Key("message").String(Utf8Of(note, writing.converted)).End();
        }
        out.End();
    }
    if (!found.suggestions.empty()) {
        out.Key("data").Object().Key("suggestions").Array();
        for (const Suggestion& suggestion : found.suggestions) {
            out.Object().Key("name").String(Utf8Of(suggestion.name, writing.converted));
            out.Key("range");
            WriteColumns(out, line, utf8, suggestion.startColumn, suggestion.endColumn);
            out.End();
        }
        out.End().End();
    }
    out.End();
}

// The diagnostics of an analysis as an array, after the panel's warning when there is one; how
// many, when asked.
void WriteDiagnostics(JsonWriter& out, const DocumentAnalysis& analysed, const std::string& text,
                      const std::vector<size_t>& lineStarts, const std::string& uri, size_t* count,
                      const std::string& panelWarning) {
    out.Array();
    size_t written = 0;
    if (!panelWarning.empty()) {
        WriteMessage(out, 0, kSeverityWarning, Utf8FromWindows1252(panelWarning));
        ++written;
    }
    if (!analysed.unwritten.empty()) {
        WriteMessage(out, 0, kSeverityError, analysed.unwritten);
        ++written;
    } else {
        const JobListAnalysis& analysis = analysed.analysis;
        // Room for all of them at once: some 300 bytes each, with the link and the URI.
        out.Reserve(out.Text().size() +
                    analysis.diagnostics.size() * (320 + ManualUri().size() + uri.size()));
        DiagnosticWriting writing{text, lineStarts, uri, {}, {}, {}, {}};
        for (const JobDiagnostic& found : analysis.diagnostics)
            WriteDiagnostic(out, found, writing);
        written += analysis.diagnostics.size();
        // Where the analysis stopped, at the last faulty line: what follows has no diagnostics.
        if (!analysis.stoppedAt.empty() && !analysis.faultyLines.empty()) {
            size_t line = analysis.faultyLines.back().diagnostic.line;
            WriteMessage(out, line == 0 ? 0 : line - 1, kSeverityInformation, analysis.stoppedAt);
            ++written;
        }
    }
    out.End();
    if (count != nullptr)
        *count = written;
}

// The envelope of a publishDiagnostics notification, up to its array of diagnostics.
void OpenPublication(JsonWriter& out, const std::string& uri, std::optional<long long> version) {
    out.Object().Key("jsonrpc").String("2.0").Key("method").String(
        "textDocument/publishDiagnostics");
    out.Key("params").Object().Key("uri").String(uri);
    if (version)
        out.Key("version").Number(*version);
    out.Key("diagnostics");
}

// How many lines the text has, the last one counted whether or not it ends.
size_t LinesOf(const std::string& text) {
    size_t lines = 1;
    for (const char *at = text.data(), *end = at + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
        ++lines;
    return lines;
}

}  // namespace

std::optional<std::string> Diagnose(const std::string& uri, Document& document, LoadedPanel& panel,
                                    const Abandoned& abandoned, long long* abandonedAfter) {
    if (!panel.host) {
        JsonWriter out;
        out.Array();
        WriteMessage(out, 0, kSeverityError, Utf8FromWindows1252(panel.setupError));
        return PublishDiagnostics(uri, document.version, out.End().Text());
    }
    const DocumentAnalysis* analysis = AnalysisOf(document, panel, abandoned, abandonedAfter);
    if (analysis == nullptr)
        return std::nullopt;
    return PublishedDiagnostics(uri, document.version, *analysis, document.text,
                                document.lineStarts, nullptr, panel.setupWarning);
}

std::shared_ptr<const DocumentAnalysis> AnalyseText(Host& host, const std::string& name,
                                                    const std::string& text,
                                                    const std::string& file,
                                                    const Abandoned& abandoned) {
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
    analysed->analysis = AnalyseJobList(host, name, file, KeptLines::kAllLines, false, KeptCount(0),
                                        abandoned, LinesOf(text));
    std::remove(file.c_str());
    return analysed;
}

const DocumentAnalysis* AnalysisOf(Document& document, LoadedPanel& panel,
                                   const Abandoned& abandoned, long long* abandonedAfter) {
    if (!panel.host)
        return nullptr;
    if (!document.analysis) {
        std::string file = DocumentFile(*panel.host);
        std::string name = document.path.empty() ? file : document.path;
        std::shared_ptr<const DocumentAnalysis> made =
            AnalyseText(*panel.host, name, document.text, file, abandoned);
        if (const std::optional<long long>& after = made->analysis.abandonedAfter) {
            if (abandonedAfter != nullptr)
                *abandonedAfter = *after;
            return nullptr;
        }
        document.analysis = std::move(made);
    }
    return document.analysis.get();
}

std::string DiagnosticsOf(const DocumentAnalysis& analysed, const std::string& text,
                          const std::vector<size_t>& lineStarts, const std::string& uri,
                          size_t* count, const std::string& panelWarning) {
    JsonWriter out;
    WriteDiagnostics(out, analysed, text, lineStarts, uri, count, panelWarning);
    return out.TakeText();
}

std::string PublishDiagnostics(const std::string& uri, std::optional<long long> version,
                               const std::string& diagnostics) {
    JsonWriter out;
    OpenPublication(out, uri, version);
    return out.Raw(diagnostics).End().End().TakeText();
}

std::string PublishedDiagnostics(const std::string& uri, std::optional<long long> version,
                                 const DocumentAnalysis& analysis, const std::string& text,
                                 const std::vector<size_t>& lineStarts, size_t* count,
                                 const std::string& panelWarning) {
    JsonWriter out;
    OpenPublication(out, uri, version);
    WriteDiagnostics(out, analysis, text, lineStarts, uri, count, panelWarning);
    return out.End().End().TakeText();
}

std::string JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                               const std::string& text, const std::string& file,
                               std::optional<long long> version, size_t* count) {
    std::shared_ptr<const DocumentAnalysis> analysed = AnalyseText(host, name, text, file);
    return PublishedDiagnostics(uri, version, *analysed, text, LineStarts(text), count);
}

}  // namespace joblist_tool
