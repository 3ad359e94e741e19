// run, scan and check --format=html: each job list's lines in a table, a row per line the library
// read, with the diagnostics placed at the line they name. The filters are radio buttons read by
// the style sheet, so they work without the script; the script adds only the text filter, and
// without it every line stays visible.
//
// A job list of 10000 lines makes 10000 rows, so a row holds only what is its own: cells are told
// apart by their column, not by classes, the end tags the parser implies are left out, and each
// question to the services, which many lines ask alike, stands once in the section's table of
// questions that the rows refer to.
#include "views/job_pages.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "analysis/line_tokens.h"
#include "analysis/nc_summary.h"
#include "joblist.h"
#include "support/result_codes.h"
#include "views/html_page.h"
#include "views/line_words.h"
#include "views/text_view.h"

namespace joblist_tool {

const char* const kSourceStyles =
    "dl.source{display:grid;grid-template-columns:max-content auto;gap:.1em 1em;margin:0}"
    "dl.source dt{font-weight:600}dl.source dd{margin:0}"
    "dl.source code{overflow-wrap:anywhere}";

namespace {

constexpr const char* kStyles =
    ".filters{margin:1em 0;padding:.5em;border:1px solid #888}"
    ".filters label{margin-right:1em;cursor:pointer}"
    "input[name=show]{position:absolute;opacity:0}"
    "#show-all:checked~.filters label[for=show-all],"
    "#show-diagnostics:checked~.filters label[for=show-diagnostics],"
    "#show-silent:checked~.filters label[for=show-silent]{font-weight:700;"
    "text-decoration:underline}"
    "#show-diagnostics:checked~section .lines tbody tr:not(.diagnosed),"
    "#show-silent:checked~section .lines tbody tr:not(.silent){display:none}"
    ".bounded{border:2px solid #c64600;padding:.4em .6em;font-weight:600}"
    // A fixed layout, so that the browser need not measure every row first: the command lines'
    // column is as wide as the section's longest (its <col> says how wide), the job lines and
    // diagnostics share the rest, and a window too narrow to leave them about 18em each scrolls
    // the table (its min-width takes a command line's character as .55em).
    "table.lines{width:100%;table-layout:fixed}table.lines td{font-size:.9em}"
    "col.where{width:4.5em}col.asked{width:4em}"
    "col.commands{font-family:ui-monospace,monospace;font-size:.9em}"
    ".lines td:nth-child(2),.lines td:nth-child(3),.questions td:nth-child(3),"
    ".questions td:nth-child(4){font-family:ui-monospace,monospace}"
    // A job line wraps where it must; a command line never does: the host reads it whole, and a
    // break at its hyphen reads as two arguments.
    ".lines td:nth-child(2){white-space:pre-wrap;overflow-wrap:anywhere}"
    ".lines td:nth-child(3){white-space:pre}"
    ".lines small,.lines p{font-family:system-ui,sans-serif;white-space:normal}"
    ".lines small{display:block;color:#555}.lines small code{font-size:1.05em}"
    ".lines p{margin:.1em 0}.lines p code{white-space:nowrap}"
    ".questions td{overflow-wrap:break-word}"
    "table.receives td:nth-child(3){font-family:ui-monospace,monospace;white-space:pre}"
    ".error{border-left:4px solid #c01c28;padding-left:.4em}"
    ".warning{border-left:4px solid #c64600;padding-left:.4em}"
    ".note{border-left:4px solid #1a5fb4;padding-left:.4em}"
    ".error>a:first-child,.warning>a:first-child,.note>a:first-child,b{font-weight:600;"
    "color:inherit}"
    ".ended{font-weight:600}tr.faulty td:first-child{font-weight:700}"
    "tr.comment td{color:#555}tr:target{background:#fff3b0}"
    "@media print{.filters{display:none}table.lines,table.questions,dl.source{font-size:8pt}"
    // Paper is narrower than a screen and is not scrolled: the job lines and diagnostics share
    // what the command lines leave.
    "table.lines{min-width:0!important}"
    "tr{break-inside:avoid}thead{display:table-header-group}"
    ".error,.warning,.note{border-left-width:2pt}tr:target{background:none}}";

// Shows the text filter, and hides the rows without the text typed into it, the questions they
// refer to taken as their own text.
constexpr const char* kScript =
    "<script>(function(){var box=document.getElementById('text-filter');"
    "var field=document.getElementById('text');var rows=null;box.hidden=false;"
    "field.addEventListener('input',function(){if(!rows){var asked={};"
    "document.querySelectorAll('table.questions tr[id]').forEach(function(row){"
    "asked[row.id]=row.textContent;});rows=[];"
    "document.querySelectorAll('table.lines tbody tr').forEach(function(row){"
    "var text=row.textContent;row.lastElementChild.querySelectorAll('a').forEach(function(a){"
    "text+=' '+(asked[a.getAttribute('href').slice(1)]||'');});"
    "rows.push([row,text.toLowerCase()]);});}"
    "var wanted=field.value.toLowerCase();rows.forEach(function(row){"
    "row[0].hidden=wanted!==''&&row[1].indexOf(wanted)<0;});});})();"
    "</script>\n";

constexpr const char* kFilters =
    "<input type=\"radio\" name=\"show\" id=\"show-all\" checked>"
    "<input type=\"radio\" name=\"show\" id=\"show-diagnostics\">"
    "<input type=\"radio\" name=\"show\" id=\"show-silent\">\n"
    "<div class=\"filters\">Show: <label for=\"show-all\">every line</label>"
    "<label for=\"show-diagnostics\">lines with diagnostics</label>"
    "<label for=\"show-silent\">lines that wrote nothing</label>"
    "<span id=\"text-filter\" hidden><label for=\"text\">lines with the text</label>"
    "<input type=\"search\" id=\"text\"></span></div>\n";

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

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
    std::vector<std::vector<const JobDiagnostic*>> rows(lines.size());
    for (const JobDiagnostic& diagnostic : diagnostics) {
        auto wanted = std::make_pair(diagnostic.line, diagnostic.column);
        auto after = std::upper_bound(placed.begin(), placed.end(), wanted,
                                      [&](const auto& at, size_t row) { return at < place(row); });
        if (after == placed.begin() || place(*(after - 1)).first != diagnostic.line) {
            elsewhere.push_back(&diagnostic);
            continue;
        }
        rows[*(after - 1)].push_back(&diagnostic);
    }
    return rows;
}

// `row` is the anchor of the diagnostic's row; empty when it has none on the page.
std::string DiagnosticMarkup(const JobDiagnostic& diagnostic, const std::string& row) {
    const char* severity = SeverityName(diagnostic.severity);
    std::string html = std::string("<p class=\"") + severity + "\">";
    if (!row.empty())
        html += "<a href=\"#" + row + "\">" + severity + "</a> column ";
    else
        html += std::string("<b>") + severity + "</b> line " + std::to_string(diagnostic.line) +
                ", column ";
    html += std::to_string(diagnostic.column) + ": " + HtmlText(diagnostic.message);
    if (!diagnostic.code.empty())
        html += " <code>[" + HtmlText(diagnostic.code) + "]</code>";
    for (const std::string& note : diagnostic.notes)
        html += "<br><b>note</b> " + HtmlText(note);
    return html;
}

// A line without a token: blank, a comment or a remark; the library passes it over.
bool PassedOver(const LineRecord& record) {
    return record.result == JOB_DONE && record.commands.empty() && record.notes.empty() &&
           LineTokens(record.piece.text).empty();
}

// The distinct questions of a section, in the order first asked, each with the rows that asked it.
class Questions {
  public:
    // `prefix` makes the anchors of the section's questions its own.
    explicit Questions(std::string prefix) : prefix_(std::move(prefix)) {}

    // The anchor of the question, numbered when first asked.
    const std::string& Anchor(const ServiceQuestion& question) {
        auto key = std::make_tuple(question.service, question.question, question.answer);
        auto known = index_.find(key);
        if (known == index_.end()) {
            known = index_.emplace(key, asked_.size()).first;
            asked_.push_back({&question, prefix_ + "Q" + std::to_string(asked_.size() + 1), 0});
        }
        Asked& asked = asked_[known->second];
        ++asked.rows;
        return asked.anchor;
    }

    std::string Table() const {
        if (asked_.empty())
            return "";
        std::string html =
            "<h3>Services asked</h3>\n<table class=\"questions\">\n<thead><tr><th>question"
            "<th>service<th>asked<th>answer<th>lines</thead>\n<tbody>\n";
        for (const Asked& asked : asked_) {
            const ServiceQuestion& question = *asked.question;
            html += "<tr id=\"" + asked.anchor + "\"><td>" +
                    asked.anchor.substr(asked.anchor.find('Q')) + "<td>" +
                    HtmlText(question.service) + "<td>" + HtmlText(question.question) + "<td>" +
                    HtmlText(question.answer) + "<td>" + std::to_string(asked.rows) + "\n";
        }
        return html + "</tbody>\n</table>\n";
    }

  private:
    struct Asked {
        const ServiceQuestion* question;  // in the kept lines, which outlive the section
        std::string anchor;
        size_t rows;
    };
    std::string prefix_;
    std::map<std::tuple<std::string, std::string, std::string>, size_t> index_;
    std::vector<Asked> asked_;
};

// The command lines' column holds the notes of lines that wrote none as well.
constexpr size_t kNarrowestCommands = 30;

struct RowCounts {
    size_t diagnosed = 0, silent = 0, passedOver = 0;
};

// The anchor of a row: its line in the job list, and the column of a piece past a line's first.
std::string RowAnchor(const std::string& prefix, const JobPiece& piece) {
    std::string anchor = prefix + "L" + std::to_string(piece.fileLine);
    if (piece.firstColumn != 1)
        anchor += "-C" + std::to_string(piece.firstColumn);
    return anchor;
}

std::string Row(const LineRecord& record, const std::string& anchor,
                const std::vector<const JobDiagnostic*>& diagnostics, Questions& questions,
                RowCounts& counts) {
    bool error = std::any_of(diagnostics.begin(), diagnostics.end(),
                             [](const auto* d) { return d->severity == Severity::kError; });
    bool passedOver = PassedOver(record);
    std::string classes;
    auto add = [&](const char* name) {
        classes += (classes.empty() ? "" : " ") + std::string(name);
    };
    if (!diagnostics.empty()) {
        add("diagnosed");
        ++counts.diagnosed;
    }
    if (error)
        add("faulty");
    if (passedOver) {
        add("comment");
        ++counts.passedOver;
    } else if (record.commands.empty()) {
        add("silent");
        ++counts.silent;
    }
    std::string html = "<tr";
    if (!anchor.empty())
        html += " id=\"" + anchor + "\"";
    if (!classes.empty())
        html += " class=\"" + classes + "\"";
    html += "><td>";
    html += record.piece.fileLine != 0 ? std::to_string(record.piece.fileLine) : "?";
    if (record.piece.firstColumn != 1)
        html += ", column " + std::to_string(record.piece.firstColumn);
    if (record.piece.fileLine != size_t(record.line))
        html += "<small>read as line " + std::to_string(record.line) + "</small>";
    html += "<td>" + HtmlText(PieceLineText(record.piece));
    if (record.result != JOB_DONE)
        html += "<small class=\"ended\">ended the run: " + HtmlText(ResultName(record.result)) +
                " (" + std::to_string(record.result) + ")</small>";
    std::string targets;
    for (const LineTarget& target : record.targets)
        targets += (targets.empty() ? "to " : "; ") + HtmlText(TargetWords(target));
    // The program path where no command line shows it as it stands.
    bool pathShown = !record.path.empty() &&
                     std::none_of(record.commands.begin(), record.commands.end(),
                                  [&](const std::string& command) {
                                      return command.find(record.path) != std::string::npos;
                                  });
    if (pathShown)
        targets += (targets.empty() ? "program " : "; program ") + Code(record.path);
    if (!targets.empty())
        html += "<small>" + targets + "</small>";
    html += "<td>";
    for (size_t i = 0; i < record.commands.size(); ++i)
        html += (i == 0 ? "" : "\n") + HtmlText(record.commands[i]);
    for (LineNote note : record.notes) {
        html += std::string("<p class=\"note\">") +
                (record.commands.empty() ? "wrote nothing: " : "note: ") +
                HtmlText(LineNoteText(note)) + " <code>(" + HtmlText(LineNoteCode(note)) +
                ")</code>";
    }
    html += "<td>";
    for (const JobDiagnostic* diagnostic : diagnostics)
        html += DiagnosticMarkup(*diagnostic, anchor);
    html += "<td>";
    for (size_t i = 0; i < record.questions.size(); ++i) {
        const std::string& asked = questions.Anchor(record.questions[i]);
        html += std::string(i == 0 ? "" : " ") + "<a href=\"#" + asked + "\">" +
                asked.substr(asked.find('Q')) + "</a>";
    }
    return html + "\n";
}

// The lines' table, the table of the questions they asked, and their counts before them.
std::string LinesTable(const KeptLines& kept, const std::vector<JobDiagnostic>& diagnostics,
                       const std::string& prefix, std::vector<const JobDiagnostic*>& elsewhere) {
    const std::vector<LineRecord> lines = kept.All();
    std::vector<std::vector<const JobDiagnostic*>> placed =
        PlaceDiagnostics(lines, diagnostics, elsewhere);
    Questions questions(prefix);
    RowCounts counts;
    std::string rows;
    const JobPiece* last = nullptr;
    size_t widest = kNarrowestCommands;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const std::string& command : lines[i].commands)
            widest = std::max(widest, command.size());
        const JobPiece& piece = lines[i].piece;
        // Rows follow the file, so a place taken twice would be the row before's.
        bool anchored =
            piece.fileLine != 0 && (last == nullptr || last->fileLine != piece.fileLine ||
                                    last->firstColumn != piece.firstColumn);
        if (piece.fileLine != 0)
            last = &piece;
        rows +=
            Row(lines[i], anchored ? RowAnchor(prefix, piece) : "", placed[i], questions, counts);
    }
    std::string html =
        "<p class=\"counts\">" + Plural(lines.size(), "line", "lines") +
        (kept.leftOut > 0 ? " shown, " : " read, ") + std::to_string(counts.diagnosed) +
        " with diagnostics, " + std::to_string(counts.silent) + " wrote nothing, " +
        Plural(counts.passedOver, "comment or blank line", "comments or blank lines") + ".</p>\n";
    html += "<table class=\"lines\" style=\"min-width:calc(" + std::to_string(widest) +
            " * .55em + 48em)\">\n<colgroup><col class=\"where\"><col class=\"text\">"
            "<col class=\"commands\" style=\"width:calc(" +
            std::to_string(widest) +
            "ch + 1.2em)\"><col class=\"diagnostics\"><col class=\"asked\"></colgroup>\n"
            "<thead><tr><th>line<th>job line<th>command lines<th>diagnostics<th>asked</thead>\n"
            "<tbody>\n";
    html += rows;
    html += "</tbody>\n</table>\n";
    return html + questions.Table();
}

// What each NC receives, after the lines: an NC a table, its command lines in the host's order,
// each linked to the row of the job line that wrote it.
std::string SummarySection(const KeptLines& kept, const std::string& prefix) {
    NcSummary summary = SummariseByNc(kept);
    std::string html =
        "<div class=\"receives\" id=\"" + prefix + "summary\">\n<h3>What each NC receives</h3>\n";
    if (summary.linesLeftOut > 0)
        html += "<p class=\"bounded\">Of the lines shown only: the command lines of " +
                Plural(summary.linesLeftOut, "line", "lines") + " left out are not here.</p>\n";
    if (summary.ncs.empty())
        return html + "<p>Nothing: the CommandFile has no command line.</p>\n</div>\n";
    html +=
        "<p>Each NC's command lines in the order the host carries them out, beside the job "
        "line that wrote each.</p>\n";
    for (size_t i = 0; i < summary.ncs.size(); ++i) {
        const NcShare& share = summary.ncs[i];
        html += "<h4 id=\"" + prefix + "N" + std::to_string(i + 1) + "\">" +
                HtmlText(NcNamed(share.nc)) +
                "</h4>\n<table class=\"receives\">\n"
                "<thead><tr><th>line<th>does<th>program<th>channel</thead>\n<tbody>\n";
        for (const NcReceipt& receipt : share.commands) {
            const SentCommand& sent = receipt.command;
            std::string line = "?";
            if (receipt.fileLine != 0) {
                std::string row = std::to_string(receipt.fileLine);
                line = "<a href=\"#" + prefix + "L" + row + "\">" + row + "</a>";
            }
            std::string channel = sent.channel >= 0 ? std::to_string(sent.channel) : "";
            if (sent.disk)
                channel += ", DISK";
            html += "<tr><td>" + line + "<td>" + SentKindName(sent.kind) + "<td>" +
                    Code(sent.program) + "<td>" + HtmlText(channel) + "\n";
        }
        html += "</tbody>\n</table>\n";
    }
    return html + "</div>\n";
}

// What the page says of the lines it leaves out, at the top of their section.
std::string BoundNotice(const std::string& command, const KeptLines& kept) {
    size_t read = kept.Size() + kept.leftOut;
    std::string html = "<p class=\"bounded\">This page shows the first " +
                       std::to_string(kept.Size()) + " of the " + std::to_string(read) +
                       " lines read: " + Plural(kept.leftOut, "line is", "lines are") +
                       " left out, here as in --json and --explain, which keep the same " +
                       std::to_string(kept.Size()) + " (" + kAllLinesHint + "). ";
    html += "Their diagnostics stand below the table.";
    if (command != "check")
        html += " Every command line of the run is in its CommandFile: " + command +
                " without --format prints it, --output keeps it.";
    return html + "</p>\n";
}

std::string PathText(const std::string& path) {
    return path.empty() ? "none" : Code(path);
}

// The file's path and its digest, or why it has none.
std::string FileMarkup(const PageSourceFile& file) {
    std::string html = "<dt>" + HtmlText(file.role) + "<dd class=\"file\">" + Code(file.path);
    if (file.missing.empty())
        return html + "<br>SHA-256 <code class=\"sha256\">" + HtmlText(file.sha256) + "</code>\n";
    return html + " <span class=\"missing\">" + HtmlText(file.missing) + "</span>\n";
}

}  // namespace

std::string SourceMarkup(const PageSource& source, const std::string& id) {
    std::string html = "<dl class=\"source\" id=\"" + HtmlText(id) +
                       "\">\n<dt>made by<dd class=\"version\">" + HtmlText(source.version) +
                       ", library: " + HtmlText(source.library) + " " + Code(source.libraryPath) +
                       "\n";
    html += "<dt>on<dd class=\"date\"><time>" + HtmlText(source.date) + "</time> (UTC" +
            (source.dateFromEnvironment ? ", from SOURCE_DATE_EPOCH)" : ")") + "\n";
    html += "<dt>panel<dd class=\"panel\">" + PathText(source.panel) + "\n";
    for (const PageSourceFile& file : source.panelFiles)
        html += FileMarkup(file);
    html += "<dt>drive<dd class=\"drive\">" + PathText(source.drive) + "\n";
    if (source.ncVariables)
        html += FileMarkup(*source.ncVariables);
    else
        html += "<dt>NC variables<dd class=\"file\">none\n";
    return html + "</dl>\n";
}

std::string IsoUtcDate(long long seconds) {
    // Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar).
    long long days = seconds / 86400, rest = seconds % 86400;
    long long shifted = days + 719468;  // from 0000-03-01, so that a leap day ends a year
    long long era = shifted / 146097;
    long long dayOfEra = shifted - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthIndex = (5 * dayOfYear + 2) / 153;
    long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];  // room for any long long, though the form takes years up to 9999
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day,
                  rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

JobPageWriter::JobPageWriter(std::FILE* out, const std::string& command, const std::string& title,
                             const PageSource& source, bool severalFiles)
    : out_(out), command_(command), severalFiles_(severalFiles) {
    HtmlPage page("joblist " + command + ": " + title, std::string(kSourceStyles) + kStyles);
    page.Add("<h1>joblist " + HtmlText(command) + ": " + HtmlText(title) + "</h1>\n");
    page.Add(SourceMarkup(source));
    page.Add(kFilters);
    std::fputs(page.Opening().c_str(), out_);
}

void JobPageWriter::File(const JobPageFile& file) {
    ++files_;
    std::string prefix = severalFiles_ ? "F" + std::to_string(files_) + "-" : "";
    std::string html = "<section class=\"file\"";
    if (severalFiles_)
        html += " id=\"F" + std::to_string(files_) + "\"";
    html += ">\n<h2>" + Code(file.name) + "</h2>\n";
    html += "<p class=\"summary\">" + HtmlText(file.summary) + "</p>\n";
    if (!file.failure.empty())
        html += "<p class=\"error\">" + HtmlText(file.failure) + "</p>\n";
    if (file.lines != nullptr && file.lines->leftOut > 0)
        html += BoundNotice(command_, *file.lines);
    if (file.warningsLeftOut > 0)
        html += "<p class=\"bounded\">This page shows the first " +
                std::to_string(file.warningsKept) +
                " warnings: " + Plural(file.warningsLeftOut, "more is", "more are") +
                " left out (" + kAllWarningsHint + ").</p>\n";
    if (!file.commandFile.empty())
        html += "<p>CommandFile kept at " + Code(file.commandFile) + ".</p>\n";
    const std::vector<JobDiagnostic> none;
    const std::vector<JobDiagnostic>& diagnostics =
        file.diagnostics != nullptr ? *file.diagnostics : none;
    std::vector<const JobDiagnostic*> elsewhere;
    if (file.lines != nullptr) {
        html += LinesTable(*file.lines, diagnostics, prefix, elsewhere);
        if (file.lines->leftOut > 0)
            html += "<p class=\"note\">" +
                    Plural(file.lines->leftOut, "more line was", "more lines were") +
                    " read and left out of this page (the first " +
                    std::to_string(file.lines->Size()) + " are shown).</p>\n";
        // check reads on past a faulty line, which the host never does: what each NC receives
        // is a run's.
        if (command_ != "check")
            html += SummarySection(*file.lines, prefix);
    } else {
        html += "<p>No analysis of the lines.</p>\n";
        for (const JobDiagnostic& diagnostic : diagnostics)
            elsewhere.push_back(&diagnostic);
    }
    if (!elsewhere.empty()) {
        html += file.lines != nullptr ? "<h3>Diagnostics at no line shown</h3>\n"
                                      : "<h3>Diagnostics</h3>\n";
        html += "<div class=\"elsewhere\">";
        for (const JobDiagnostic* diagnostic : elsewhere)
            html += DiagnosticMarkup(*diagnostic, "");
        html += "</div>\n";
    }
    if (file.warningsLeftOut > 0)
        html += "<p class=\"note\">" +
                Plural(file.warningsLeftOut, "more warning", "more warnings") +
                ", not shown (the first " + std::to_string(file.warningsKept) + " are).</p>\n";
    html += "</section>\n";
    std::fputs(html.c_str(), out_);
}

void JobPageWriter::Finish(int status) {
    std::string html = "<p class=\"status\">Exit status " + std::to_string(status) + ".</p>\n";
    std::fputs((html + kScript + HtmlPage::Closing()).c_str(), out_);
}

}  // namespace joblist_tool
