/*
 * Writes a finished JobListDiff as text, JSON or an HTML page, and sums it up in one sentence. The
 * three forms go through the same two lists in the same order: the command lines only one side
 * has, then for each NC the steps from its old receipts to its new ones. The sign carries the
 * meaning throughout, '-' for the old side and '+' for the new. Receipt finds the entry a step
 * shows, and Place and MovedWords give the text and the page the same wording.
 */
#include "views/diff_view.h"

#include "support/ascii.h"
#include "support/result_codes.h"
#include "views/html_page.h"
#include "views/json_view.h"
#include "views/line_words.h"

namespace joblist_tool {
namespace {

// A fileLine of 0 stands for an unknown line and shows as "?", so the place reads "a.job:?" and
// not "a.job:0".
std::string Place(const WrittenLine& line) {
    return line.file + ":" + (line.fileLine != 0 ? std::to_string(line.fileLine) : "?");
}

// "panel P, drive D, NC variables N": what the side ran on.
std::string Setting(const DiffSide& side) {
    std::string text = "panel " + side.panel;
    if (!side.drive.empty())
        text += ", drive " + side.drive;
    if (!side.ncVariables.empty())
        text += ", NC variables " + side.ncVariables;
    return text;
}

// The sign tells which end of the move this is: a removed line names where it went, an added one
// where it came from. A line that did not move gives an empty string, by which PrintDiffText
// leaves out the brackets.
std::string MovedWords(const LineChange& change) {
    if (!change.moved)
        return "";
    return (change.sign == '-' ? "moved to " : "moved from ") + Place(change.movedPlace);
}

// An NC's step: the receipt it shows, from the side it stands on.
const NcReceipt& Receipt(const NcChange& nc, const EditStep& step) {
    // Any step without '-' takes the new side, unchanged ones included, so a command both sides
    // send is shown with its line number in the new job list. The result refers into nc and must
    // not outlive it.
    return step.sign == '-' ? nc.before[step.oldIndex] : nc.after[step.newIndex];
}

std::string Lines(size_t count) {
    return std::to_string(count) + (count == 1 ? " command line" : " command lines");
}

JsonObject PlaceJson(const WrittenLine& line) {
    JsonObject json;
    json.Add("file", line.file);
    return AddFileLine(json, line.fileLine);
}

JsonObject SideJson(const DiffSide& side) {
    JsonObject json;
    json.Add("jobList", side.jobList).Add("panel", side.panel);
    // Both keys are written even when the side has no such value, with null in its place. The
    // first pair spells out its type because the compiler cannot deduce the list's element type
    // from bare braces.
    for (auto [key, value] : {std::pair<const char*, const std::string*>{"drive", &side.drive},
                              {"ncVariables", &side.ncVariables}}) {
        if (value->empty())
            json.AddNull(key);
        else
            json.Add(key, *value);
    }
    json.AddNumber("result", side.result).Add("resultName", ResultName(side.result));
    if (side.fault)
        json.Add("fault", FaultJson(*side.fault));
    else
        json.AddNull("fault");
    json.AddNumber("commandLines", static_cast<long long>(side.lines.size()));
    return json.Add("summary", NcSummaryJson(side.summary));
}

// The third cell is the one Row fills with `what`, the command, whose blanks white-space:pre
// keeps. If Row's cells change their order, the nth-child here must follow.
constexpr const char* kStyles =
    "table.changes td:nth-child(3),table.receives td:nth-child(3){font-family:ui-monospace,"
    "monospace;white-space:pre}"
    "tr.removed td{background:#fde7e9}tr.added td{background:#e6f4ea}"
    "tr.removed td:first-child,tr.added td:first-child{font-weight:700;text-align:center}"
    "dl.sides{display:grid;grid-template-columns:max-content auto;gap:.1em 1em}"
    "dl.sides dt{font-weight:600}dl.sides dd{margin:0}";

std::string Code(const std::string& text) {
    return "<code>" + HtmlText(text) + "</code>";
}

// The three texts go into the markup as they are, so the caller must pass them through HtmlText
// first. The cells and the row are left open, which HTML allows: the next one ends them. A blank
// sign gives a row without a class and an empty first cell.
std::string Row(char sign, const std::string& where, const std::string& what,
                const std::string& more) {
    const char* kind = sign == '-' ? " class=\"removed\"" : sign == '+' ? " class=\"added\"" : "";
    return std::string("<tr") + kind + "><td>" + (sign == ' ' ? "" : std::string(1, sign)) +
           "<td>" + where + "<td>" + what + "<td>" + more + "\n";
}

}  // namespace

void PrintDiffText(const JobListDiff& diff, std::FILE* out) {
    // Having no changed line is not enough for silence: while diff.equal is false, the header and
    // the NC part are still printed.
    if (diff.lines.changes.empty() && diff.equal)
        return;
    std::fprintf(
        out, "--- old: %s (%s)\n+++ new: %s (%s)\n", ControlsEscaped(diff.before.jobList).c_str(),
        ControlsEscaped(Setting(diff.before)).c_str(), ControlsEscaped(diff.after.jobList).c_str(),
        ControlsEscaped(Setting(diff.after)).c_str());
    for (const LineChange& change : diff.lines.changes) {
        std::string moved = MovedWords(change);
        std::fprintf(out, "%c%s: %s%s\n", change.sign, ControlsEscaped(Place(change.line)).c_str(),
                     ControlsEscaped(change.line.text).c_str(),
                     moved.empty() ? "" : ("  (" + ControlsEscaped(moved) + ")").c_str());
    }
    std::fprintf(out,
                 "\nwhat each NC receives, old (-) and new (+), in the order the host "
                 "carries it out\n");
    for (const NcChange& nc : diff.ncs) {
        std::string name = ControlsEscaped(NcNamed(nc.nc));
        // Only the text form shortens an unchanged NC to its count; the JSON and the page go
        // through its steps as well.
        if (!nc.changed) {
            std::fprintf(out, "  %s: unchanged, %s\n", name.c_str(),
                         Lines(nc.after.size()).c_str());
            continue;
        }
        std::fprintf(out, "  %s\n", name.c_str());
        for (const EditStep& step : nc.steps) {
            const NcReceipt& receipt = Receipt(nc, step);
            // Kept as a string so that "?" fills the same five columns as a line number.
            std::string number = receipt.fileLine != 0 ? std::to_string(receipt.fileLine) : "?";
            std::fprintf(out, "%c%5s    %s\n", step.sign, number.c_str(),
                         ControlsEscaped(SentWords(receipt.command)).c_str());
        }
    }
}

void PrintDiffJson(const JobListDiff& diff, int status, std::FILE* out) {
    JsonObject json = JsonReport("diff");
    json.Add("old", SideJson(diff.before)).Add("new", SideJson(diff.after));
    json.AddBool("equal", diff.equal).AddNumber("status", status);
    std::vector<JsonObject> changes;
    for (const LineChange& change : diff.lines.changes) {
        JsonObject item;
        // The diff counts its lines from 0 and the report from 1: index 0 is written as 1.
        item.Add("sign", std::string(1, change.sign))
            .AddNumber("index", static_cast<long long>(change.index + 1))
            .Add("command", change.line.text);
        AddFileLine(item.Add("file", change.line.file), change.line.fileLine);
        if (change.moved)
            item.Add("moved", PlaceJson(change.movedPlace));
        else
            item.AddNull("moved");
        changes.push_back(item);
    }
    json.Add("changes", changes).AddNumber("moves", static_cast<long long>(diff.lines.moves));
    std::vector<JsonObject> ncs;
    for (const NcChange& nc : diff.ncs) {
        std::vector<JsonObject> steps;
        for (const EditStep& step : nc.steps)
            steps.push_back(ReceiptJson(Receipt(nc, step)).Add("sign", std::string(1, step.sign)));
        ncs.push_back(JsonObject()
                          .Add("nc", nc.nc)
                          .Add("named", NcNamed(nc.nc))
                          .AddBool("changed", nc.changed)
                          .Add("steps", steps));
    }
    json.Add("ncs", ncs);
    std::fprintf(out, "%s\n", json.Text().c_str());
}

void PrintDiffPage(const JobListDiff& diff, const PageSource (&sources)[2], int status,
                   std::FILE* out) {
    HtmlPage page("joblist diff: " + diff.before.jobList + " and " + diff.after.jobList,
                  std::string(kSourceStyles) + kStyles);
    page.Add("<h1>joblist diff: " + HtmlText(diff.before.jobList) + " and " +
             HtmlText(diff.after.jobList) + "</h1>\n<dl class=\"sides\">");
    // Index 0 is the old side here, in `sources` and in the labels below; if one of them changed
    // its order, a side would stand above the other's source.
    const DiffSide* sides[] = {&diff.before, &diff.after};
    for (int i = 0; i < 2; ++i) {
        const DiffSide& side = *sides[i];
        page.Add(std::string("<dt>") + (i == 0 ? "old" : "new") + "<dd>" + Code(side.jobList) +
                 ": " + HtmlText(Lines(side.lines.size())) + ", " +
                 HtmlText(ResultName(side.result)));
        if (side.fault)
            page.Add("<br><span class=\"error\">" + HtmlText(side.fault->diagnostic.message) +
                     "</span>");
        page.Add(SourceMarkup(sources[i], i == 0 ? "source-old" : "source-new"));
    }
    page.Add("</dl>\n<p class=\"summary\">" + HtmlText(DiffConclusion(diff)) + "</p>\n");
    // The table is left out when no line differs, but the NC section after it is written in either
    // case.
    if (!diff.lines.changes.empty()) {
        page.Add(
            "<h2 id=\"changes\">Command lines only one side writes</h2>\n"
            "<table class=\"changes\">\n<thead><tr><th>side<th>job line<th>command line"
            "<th>moved</thead>\n<tbody>\n");
        for (const LineChange& change : diff.lines.changes) {
            page.Add(Row(change.sign, HtmlText(Place(change.line)), HtmlText(change.line.text),
                         HtmlText(MovedWords(change))));
        }
        page.Add("</tbody>\n</table>\n");
    }
    page.Add("<h2 id=\"receives\">What each NC receives</h2>\n");
    for (size_t i = 0; i < diff.ncs.size(); ++i) {
        const NcChange& nc = diff.ncs[i];
        // The ids N1, N2 and so on follow the position in diff.ncs, not the NC's name, so the same
        // NC can have another id in another diff.
        page.Add("<h3 id=\"N" + std::to_string(i + 1) + "\">" + HtmlText(NcNamed(nc.nc)) +
                 (nc.changed ? "" : ": unchanged") +
                 "</h3>\n<table class=\"receives\">\n"
                 "<thead><tr><th>side<th>line<th>does<th>channel</thead>\n<tbody>\n");
        for (const EditStep& step : nc.steps) {
            const NcReceipt& receipt = Receipt(nc, step);
            const SentCommand& sent = receipt.command;
            // A negative channel means none and adds no number; 0 is shown as a number.
            std::string channel = sent.channel >= 0 ? std::to_string(sent.channel) : "";
            if (sent.disk)
                channel += ", DISK";
            page.Add(Row(step.sign, receipt.fileLine != 0 ? std::to_string(receipt.fileLine) : "?",
                         HtmlText(SentKindName(sent.kind) + (" " + sent.program)),
                         HtmlText(channel)));
        }
        page.Add("</tbody>\n</table>\n");
    }
    page.Add("<p class=\"status\">Exit status " + std::to_string(status) + ".</p>\n");
    std::fputs(page.Finish().c_str(), out);
}

void PrintDiffError(int status, const std::string& message) {
    JsonObject error;
    error.AddNumber("status", status).Add("message", message);
    // Goes to stdout, where the other forms write to the stream they are given. Beside what
    // JsonReport puts in, the object holds only the error, without the old and new sides.
    std::printf("%s\n", JsonReport("diff").Add("error", error).Text().c_str());
}

std::string DiffConclusion(const JobListDiff& diff) {
    size_t removed = 0, added = 0;
    for (const LineChange& change : diff.lines.changes)
        (change.sign == '-' ? removed : added) += 1;
    std::string text;
    if (diff.lines.changes.empty()) {
        text = "the CommandFiles are equal: " + Lines(diff.after.lines.size());
    } else {
        // Two removed lines and one added give "2 command lines only in the old, 1 command line
        // only in the new".
        text = "the CommandFiles differ: " + Lines(removed) + " only in the old, " + Lines(added) +
               " only in the new";
        if (diff.lines.moves > 0)
            text += " (" + std::to_string(diff.lines.moves) + " of them moved)";
    }
    // Checked apart from the lines: equal CommandFiles can still come from runs that end with
    // different results, and the sentence then tells both.
    if (diff.before.result != diff.after.result)
        text += "; the old run ends with " + std::string(ResultName(diff.before.result)) +
                ", the new with " + ResultName(diff.after.result);
    return text;
}

}  // namespace joblist_tool
