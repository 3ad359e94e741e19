// run, scan and check --format=html: each job list's lines in a table, a row per line the library
// read, with the diagnostics placed at the line they name. The filters are radio buttons read by
// the style sheet, so they work without the script; the script adds only the text filter, and
// without it every line stays visible.
#include "job_pages.h"

#include <algorithm>

#include "html_page.h"
#include "joblist.h"
#include "result_codes.h"

namespace joblist_tool {
namespace {

// The radio buttons work through the ~ combinator, which reaches only later siblings of the same
// parent, so the inputs must stand before both the filters block and the job list sections, and
// not inside a wrapper of their own. The inputs are made transparent, not display:none, so that
// they can still take keyboard focus. The names line, diagnosed, silent and faulty are the classes
// Row() puts on its rows; renaming one there without changing it here stops the filter or the
// emphasis.
constexpr const char* kStyles =
    ".filters{margin:1em 0;padding:.5em;border:1px solid #888}"
    ".filters label{margin-right:1em;cursor:pointer}"
    "input[name=show]{position:absolute;opacity:0}"
    "#show-all:checked~.filters label[for=show-all],"
    "#show-diagnostics:checked~.filters label[for=show-diagnostics],"
    "#show-silent:checked~.filters label[for=show-silent]{font-weight:700;"
    "text-decoration:underline}"
    "#show-diagnostics:checked~section tr.line:not(.diagnosed),"
    "#show-silent:checked~section tr.line:not(.silent){display:none}"
    "table.lines{width:100%;table-layout:fixed}table.lines td{font-size:.9em}"
    "th.where{width:3.5em}th.text{width:21%}th.commands{width:23%}th.diagnostics{width:25%}"
    "table.lines td code{white-space:pre-wrap;overflow-wrap:break-word}"
    "table.lines td{overflow-wrap:break-word}"
    "td.commands div,td.questions div,td.diagnostics div{margin:.1em 0}"
    ".error{border-left:4px solid #c01c28;padding-left:.4em}"
    ".warning{border-left:4px solid #c64600;padding-left:.4em}"
    ".note{border-left:4px solid #1a5fb4;padding-left:.4em}"
    ".severity{font-weight:600}.ended{font-weight:600;font-size:.85em}"
    ".target{font-size:.85em;color:#555}"
    "tr.line.faulty td.where{font-weight:700}"
    "@media print{.filters{display:none}table.lines{font-size:9pt}tr.line{break-inside:avoid}"
    "thead{display:table-header-group}.error,.warning,.note{border-left-width:2pt}}";

// Shows the text filter, and hides the rows without the text typed into it.
constexpr const char* kScript =
    "<script>(function(){var box=document.getElementById('text-filter');"
    "var field=document.getElementById('text');box.hidden=false;"
    "field.addEventListener('input',function(){var wanted=field.value.toLowerCase();"
    "document.querySelectorAll('tr.line').forEach(function(row){"
    "row.hidden=wanted!==''&&row.textContent.toLowerCase().indexOf(wanted)<0;});});})();"
    "</script>\n";

// The inputs come first and outside the div, as the sibling selectors in kStyles need, and their
// labels sit inside it. One set of buttons governs the rows of every section on the page. The text
// filter starts hidden and kScript reveals it, so a reader without the script sees no field that
// does nothing.
constexpr const char* kFilters =
    "<input type=\"radio\" name=\"show\" id=\"show-all\" checked>"
    "<input type=\"radio\" name=\"show\" id=\"show-diagnostics\">"
    "<input type=\"radio\" name=\"show\" id=\"show-silent\">\n"
    "<div class=\"filters\">Show: <label for=\"show-all\">every line</label>"
    "<label for=\"show-diagnostics\">lines with diagnostics</label>"
    "<label for=\"show-silent\">lines that wrote nothing</label>"
    "<span id=\"text-filter\" hidden><label for=\"text\">lines with the text</label>"
    "<input type=\"search\" id=\"text\"></span></div>\n";

// Only a count of exactly 1 takes the singular, so zero gives "0 lines".
std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Takes raw text: the escaping happens here, and text already escaped by a caller would be escaped
// twice.
std::string Code(const std::string& text) {
    return "<code>" + HtmlText(text) + "</code>";
}

// Which row each diagnostic belongs to: the last piece of its line that starts at or before its
// column. Rows are in the order of the file, but for a read the file no longer had (line 0).
std::vector<std::vector<const JobDiagnostic*>> PlaceDiagnostics(
    const std::vector<LineRecord>& lines, const std::vector<JobDiagnostic>& diagnostics,
    std::vector<const JobDiagnostic*>& elsewhere) {
    std::vector<size_t> placed;  // the rows with a place in the file
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].piece.fileLine != 0)
            placed.push_back(i);
    }
    auto place = [&](size_t row) {
        return std::make_pair(lines[row].piece.fileLine, lines[row].piece.firstColumn);
    };
    // Has one entry per row, with the same index as `lines`, including the rows without a place;
    // LinesTable() pairs the two by index.
    std::vector<std::vector<const JobDiagnostic*>> rows(lines.size());
    for (const JobDiagnostic& diagnostic : diagnostics) {
        auto wanted = std::make_pair(diagnostic.line, diagnostic.column);
        auto after = std::upper_bound(placed.begin(), placed.end(), wanted,
                                      [&](const auto& at, size_t row) { return at < place(row); });
        if (after == placed.begin() || place(*(after - 1)).first != diagnostic.line) {
            // Both results hold pointers into the caller's diagnostics, which must stay in place
            // until the markup is built.
            elsewhere.push_back(&diagnostic);
            continue;
        }
        rows[*(after - 1)].push_back(&diagnostic);
    }
    return rows;
}

// The severity's name doubles as the CSS class, so it has to match the class names in kStyles to
// get its coloured border. `withLine` is for diagnostics printed outside the table, where no row
// gives the line.
std::string DiagnosticMarkup(const JobDiagnostic& diagnostic, bool withLine) {
    const char* severity = SeverityName(diagnostic.severity);
    std::string html = std::string("<div class=\"") + severity + "\"><span class=\"severity\">" +
                       severity + "</span> ";
    if (withLine)
        html += "line " + std::to_string(diagnostic.line) + ", ";
    html += "column " + std::to_string(diagnostic.column) + ": <span class=\"message\">" +
            HtmlText(diagnostic.message) + "</span>";
    if (!diagnostic.code.empty())
        html += " <code class=\"code\">[" + HtmlText(diagnostic.code) + "]</code>";
    for (const std::string& note : diagnostic.notes)
        html += "<br><span class=\"severity\">note</span> " + HtmlText(note);
    return html + "</div>";
}

std::string TargetText(const LineTarget& target) {
    std::string text = target.nc.empty() ? "the NC without a name" : target.nc;
    // Channel 0 is a real channel and is shown; only a negative number means there is none to
    // name.
    if (target.channel >= 0)
        text += ", channel " + std::to_string(target.channel);
    return text;
}

std::string Row(const LineRecord& record, const std::vector<const JobDiagnostic*>& diagnostics) {
    // A row with nothing but warnings is diagnosed yet not faulty, so its line number stays in
    // normal weight.
    bool error = std::any_of(diagnostics.begin(), diagnostics.end(),
                             [](const auto* d) { return d->severity == Severity::kError; });
    std::string classes = "line";
    if (!diagnostics.empty())
        classes += " diagnosed";
    if (error)
        classes += " faulty";
    // Rests on the command lines alone, the same test LinesTable() counts by, so the number in its
    // summary agrees with the rows the filter shows.
    if (record.commands.empty())
        classes += " silent";
    std::string html = "<tr class=\"" + classes + "\"><td class=\"where\">";
    html += record.piece.fileLine != 0 ? std::to_string(record.piece.fileLine) : "?";
    if (record.piece.firstColumn != 1)
        html += ", column " + std::to_string(record.piece.firstColumn);
    // Shown when the number the line was read under differs from its place in the file. A row
    // whose place reads "?" gets its only line number here, unless that is 0 as well.
    if (record.piece.fileLine != size_t(record.line))
        html +=
            "<br><span class=\"target\">read as line " + std::to_string(record.line) + "</span>";
    html += "</td><td class=\"text\">" + Code(PieceLineText(record.piece));
    if (record.result != JOB_DONE)
        html += "<br><span class=\"ended\">ended the run: " + HtmlText(ResultName(record.result)) +
                " (" + std::to_string(record.result) + ")</span>";
    // Each target is escaped as it is added and joined with "; ", so two targets read like "A,
    // channel 1; B". The finished string is markup and must not be escaped again.
    std::string targets;
    for (const LineTarget& target : record.targets)
        targets += (targets.empty() ? "" : "; ") + HtmlText(TargetText(target));
    if (!targets.empty())
        html += "<br><span class=\"target\">to " + targets + "</span>";
    if (!record.path.empty())
        html += "<br><span class=\"target\">program " + Code(record.path) + "</span>";
    html += "</td><td class=\"commands\">";
    for (const std::string& command : record.commands)
        html += "<div class=\"command\">" + Code(command) + "</div>";
    // The same note explains the silence of a line without command lines, and is only a remark on
    // a line that has some.
    for (LineNote note : record.notes) {
        html += std::string("<div class=\"note\">") +
                (record.commands.empty() ? "wrote nothing: " : "note: ") +
                HtmlText(LineNoteText(note)) + " <code>(" + HtmlText(LineNoteCode(note)) +
                ")</code></div>";
    }
    html += "</td><td class=\"diagnostics\">";
    for (const JobDiagnostic* diagnostic : diagnostics)
        html += DiagnosticMarkup(*diagnostic, false);
    html += "</td><td class=\"questions\">";
    for (const ServiceQuestion& question : record.questions) {
        html += "<div class=\"question\"><span class=\"severity\">" + HtmlText(question.service) +
                "</span> " + Code(question.question) + " &rarr; " + Code(question.answer) +
                "</div>";
    }
    return html + "</td></tr>\n";
}

// Diagnostics that fit no row are appended to `elsewhere`, which File() prints after the table.
std::string LinesTable(const KeptLines& kept, const std::vector<JobDiagnostic>& diagnostics,
                       std::vector<const JobDiagnostic*>& elsewhere) {
    const std::vector<LineRecord>& lines = kept.lines;
    std::vector<std::vector<const JobDiagnostic*>> placed =
        PlaceDiagnostics(lines, diagnostics, elsewhere);
    size_t diagnosed = 0, silent = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Counts rows, not diagnostics: a row with three adds 1, and those put in `elsewhere` add
        // nothing.
        diagnosed += placed[i].empty() ? 0 : 1;
        silent += lines[i].commands.empty() ? 1 : 0;
    }
    std::string html = "<p>" + Plural(lines.size(), "line", "lines") + " read, " +
                       std::to_string(diagnosed) + " with diagnostics, " + std::to_string(silent) +
                       " wrote nothing.</p>\n";
    html +=
        "<table class=\"lines\">\n<thead><tr><th class=\"where\">line</th><th class=\"text\">job "
        "line</th><th class=\"commands\">command lines</th><th "
        "class=\"diagnostics\">diagnostics</th><th>services "
        "asked</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < lines.size(); ++i)
        html += Row(lines[i], placed[i]);
    return html + "</tbody>\n</table>\n";
}

}  // namespace

// Writes the page's opening at once, so a writer must be followed by its File() calls and then one
// Finish(), which supplies the closing markup. `out` is kept as a plain pointer and has to stay
// open until then.
JobPageWriter::JobPageWriter(std::FILE* out, const std::string& command, const std::string& title)
    : out_(out) {
    HtmlPage page("joblist " + command + ": " + title, kStyles);
    page.Add("<h1>joblist " + HtmlText(command) + ": " + HtmlText(title) + "</h1>\n");
    page.Add(kFilters);
    std::fputs(page.Opening().c_str(), out_);
}

// Builds the whole section in memory and writes it in one call. The pointers in `file` are used
// only during the call, so the caller may release what they point to afterwards.
void JobPageWriter::File(const JobPageFile& file) {
    std::string html = "<section class=\"file\">\n<h2>" + Code(file.name) + "</h2>\n";
    html += "<p class=\"summary\">" + HtmlText(file.summary) + "</p>\n";
    if (!file.failure.empty())
        html += "<p class=\"error\">" + HtmlText(file.failure) + "</p>\n";
    if (!file.commandFile.empty())
        html += "<p>CommandFile kept at " + Code(file.commandFile) + ".</p>\n";
    const std::vector<JobDiagnostic> none;
    // Both branches are const lvalues, so nothing is copied and the pointers collected in
    // `elsewhere` refer to the caller's own diagnostics.
    const std::vector<JobDiagnostic>& diagnostics =
        file.diagnostics != nullptr ? *file.diagnostics : none;
    std::vector<const JobDiagnostic*> elsewhere;
    if (file.lines != nullptr) {
        html += LinesTable(*file.lines, diagnostics, elsewhere);
        // The counts above the table cover only the kept lines, so the remainder is stated here. A
        // diagnostic on a line left out has no row and appears in the list below.
        if (file.lines->leftOut > 0)
            html += "<p class=\"note\">" +
                    Plural(file.lines->leftOut, "more line was", "more lines were") +
                    " read and left out of this page (the first " +
                    std::to_string(KeptLines::kKeptLines) + " are shown).</p>\n";
    } else {
        // Without rows to attach to, every diagnostic goes to the separate list, where its line
        // number is printed with it.
        html += "<p>No analysis of the lines.</p>\n";
        for (const JobDiagnostic& diagnostic : diagnostics)
            elsewhere.push_back(&diagnostic);
    }
    if (!elsewhere.empty()) {
        html += file.lines != nullptr ? "<h3>Diagnostics at no line shown</h3>\n"
                                      : "<h3>Diagnostics</h3>\n";
        html += "<div class=\"elsewhere\">";
        for (const JobDiagnostic* diagnostic : elsewhere)
            html += DiagnosticMarkup(*diagnostic, true);
        html += "</div>\n";
    }
    if (file.warningsLeftOut > 0)
        html += "<p class=\"note\">" +
                Plural(file.warningsLeftOut, "more warning", "more warnings") +
                ", not shown (the first " + std::to_string(kKeptWarnings) + " are).</p>\n";
    html += "</section>\n";
    std::fputs(html.c_str(), out_);
}

void JobPageWriter::Finish(int status) {
    std::string html = "<p class=\"status\">Exit status " + std::to_string(status) + ".</p>\n";
    // The script runs as soon as it is parsed and looks up the filter field by id, so it must come
    // after kFilters. It searches for the rows again on each input, which covers those of every
    // section.
    std::fputs((html + kScript + HtmlPage::Closing()).c_str(), out_);
}

}  // namespace joblist_tool
