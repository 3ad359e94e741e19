#include "views/explain_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/nc_summary.h"
#include "joblist.h"
#include "support/ascii.h"
#include "support/result_codes.h"
#include "views/line_words.h"
#include "views/text_view.h"

namespace joblist_tool {
namespace {

constexpr size_t kNumberColumn = 6;
constexpr char kGapText[] = "  ";  // between the columns
constexpr size_t kGap = sizeof kGapText - 1;
// The job line's column keeps this much however narrow the terminal, and the right column this
// much before its texts are broken.
constexpr size_t kLeastJobColumn = 16;
constexpr size_t kLeastRightColumn = 20;
constexpr size_t kLeastBrokenRow = 8;  // a text is broken only into rows of at least this much
constexpr const char* kJobHeading = "job line";

// SGR sequences, or nothing without colour.
struct Palette {
    const char* dim;
    const char* command;
    const char* reason;
    const char* fault;
    const char* answer;
    const char* heading;
    const char* reset;
};
constexpr Palette kColors = {"\033[2m",  "\033[32m", "\033[33m", "\033[1;31m",
                             "\033[36m", "\033[1m",  "\033[0m"};
constexpr Palette kPlain = {"", "", "", "", "", "", ""};

std::string Padded(std::string text, size_t width) {
    if (text.size() > width)
        text = text.substr(0, width - 3) + "...";
    return text + std::string(width - text.size(), ' ');
}

// The widths of the table's two text columns; a right column of 0 is not broken.
struct Layout {
    size_t job = 0;
    size_t right = 0;
};

// The job column as wide as its longest line, so that nothing is cut, unless the terminal is
// narrower than that beside the longest command line: then the job lines are cut as much as that
// needs (down to kLeastJobColumn), and what is still too long for the right column is broken
// onto rows of its own under it, never wrapped by the terminal into the line numbers.
Layout LayoutFor(size_t width, size_t longestJob, size_t longestCommand) {
    Layout layout;
    layout.job = std::max(longestJob, std::string(kJobHeading).size());
    if (width == 0)
        return layout;
    size_t fixed = kNumberColumn + 2 * kGap;
    size_t available = width > fixed ? width - fixed : 0;
    if (available >= layout.job + longestCommand) {
        layout.right = available - layout.job;
        return layout;
    }
    layout.job = std::min(
        layout.job,
        std::max(kLeastJobColumn, available > longestCommand ? available - longestCommand : 0));
    layout.right = available > layout.job ? available - layout.job : 0;
    if (layout.right < kLeastRightColumn)
        layout.right = 0;  // too narrow to break anything well: the terminal wraps
    return layout;
}

// The text in rows of at most `width` characters, each broken after a blank or a path separator
// where there is one; the rows after the first are indented two more than the text itself.
std::vector<std::string> Broken(const std::string& text, size_t width) {
    std::vector<std::string> rows;
    size_t hang = std::min(text.find_first_not_of(' '), text.size()) + 2;
    if (width == 0 || width < hang + kLeastBrokenRow || text.size() <= width)
        return {text};
    size_t at = 0;
    std::string indent;
    while (text.size() - at > width - indent.size()) {
        size_t room = width - indent.size();
        size_t end = text.find_last_of(" /\\,", at + room - 1);
        end =
            end != std::string::npos && end > at + (rows.empty() ? hang : 0) ? end + 1 : at + room;
        std::string row = text.substr(at, end - at);
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        rows.push_back(indent + row);
        at = end;
        indent.assign(hang, ' ');
    }
    rows.push_back(indent + text.substr(at));
    return rows;
}

class Table {
  public:
    Table(std::FILE* out, const Palette& p, Layout layout) : out_(out), p_(p), layout_(layout) {}

    void Row(const std::string& number, const std::string& job, const char* color,
             const std::string& wrote) {
        std::vector<std::string> pieces = Broken(wrote, layout_.right);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::string& piece = pieces[i];
            std::fprintf(out_, "%s%*s%s%s%s%s%s%s%s\n", p_.dim, int(kNumberColumn),
                         i == 0 ? number.c_str() : "", p_.reset, kGapText,
                         Padded(i == 0 ? job : "", layout_.job).c_str(), kGapText, color,
                         piece.c_str(), p_.reset);
        }
    }

  private:
    std::FILE* out_;
    const Palette& p_;
    Layout layout_;
};

// What each NC receives, after the table: an NC a paragraph, its command lines in the host's
// order beside the job line that wrote them, broken within `width` as the table is.
void PrintNcSummary(const NcSummary& summary, const Palette& p, std::FILE* out, size_t width) {
    const size_t indent = kNumberColumn + 4;
    const size_t room = width > indent ? width - indent : 0;
    std::vector<std::string> heading =
        Broken("what each NC receives, in the order the host carries it out",
               width > kNumberColumn + 2 ? width - kNumberColumn - 2 : 0);
    std::fprintf(out, "\n");
    for (size_t i = 0; i < heading.size(); ++i) {
        std::fprintf(out, "%s%*s  %s%s\n", p.heading, int(kNumberColumn), i == 0 ? "line" : "",
                     heading[i].c_str(), p.reset);
    }
    if (summary.ncs.empty())
        std::fprintf(out, "%*s  nothing: the CommandFile has no command line\n", int(kNumberColumn),
                     "");
    for (const NcShare& share : summary.ncs) {
        std::fprintf(out, "%s%*s  %s%s\n", p.heading, int(kNumberColumn), "",
                     ControlsEscaped(NcNamed(share.nc)).c_str(), p.reset);
        for (const NcReceipt& receipt : share.commands) {
            std::string number = receipt.fileLine != 0 ? std::to_string(receipt.fileLine) : "";
            std::vector<std::string> rows =
                Broken(ControlsEscaped(SentWords(receipt.command)), room);
            for (size_t i = 0; i < rows.size(); ++i) {
                std::fprintf(out, "%s%*s%s    %s%s%s\n", p.dim, int(kNumberColumn),
                             i == 0 ? number.c_str() : "", p.reset, p.command, rows[i].c_str(),
                             p.reset);
            }
        }
    }
    if (summary.linesLeftOut > 0) {
        std::fprintf(out,
                     "%sthe summary is of the lines shown only: %zu more were not kept (%s)%s\n",
                     p.dim, summary.linesLeftOut, kAllLinesHint, p.reset);
    }
}

}  // namespace

void PrintExplanation(const KeptLines& lines, bool color, std::FILE* out, size_t width) {
    const Palette& p = color ? kColors : kPlain;
    size_t longestJob = 0, longestCommand = 0;
    for (size_t i = 0; i < lines.Size(); ++i) {
        LineRecord record = lines.At(i);
        longestJob = std::max(longestJob, ControlsEscaped(PieceLineText(record.piece)).size());
        for (const std::string& command : record.commands)
            longestCommand = std::max(longestCommand, ControlsEscaped(command).size());
    }
    Layout layout = LayoutFor(width, longestJob, longestCommand);
    Table table(out, p, layout);
    std::fprintf(out, "%s%*s%s%s%s%s%s\n", p.heading, int(kNumberColumn), "line", kGapText,
                 Padded(kJobHeading, layout.job).c_str(), kGapText, "command lines, or why none",
                 p.reset);
    for (size_t i = 0; i < lines.Size(); ++i) {
        LineRecord record = lines.At(i);
        std::string number = std::to_string(record.piece.fileLine != 0 ? record.piece.fileLine
                                                                       : size_t(record.line));
        std::string job = ControlsEscaped(PieceLineText(record.piece));
        if (record.commands.empty()) {
            bool fault = record.result != JOB_DONE;
            bool quiet = record.path.empty() && record.notes.empty() && !fault;
            table.Row(number, job, fault ? p.fault : quiet ? p.dim : p.reason, WhyNone(record));
        }
        for (size_t c = 0; c < record.commands.size(); ++c) {
            table.Row(c == 0 ? number : "", c == 0 ? job : "", p.command,
                      ControlsEscaped(record.commands[c]));
        }
        for (const ServiceQuestion& question : record.questions) {
            table.Row("", "", p.answer,
                      "  " + question.service + ": " + ControlsEscaped(question.question) + ": " +
                          ControlsEscaped(question.answer));
        }
    }
    if (lines.leftOut > 0) {
        std::fprintf(out, "%s%zu more lines, not shown (the first %zu are; %s)%s\n", p.dim,
                     lines.leftOut, lines.Size(), kAllLinesHint, p.reset);
    }
    PrintNcSummary(SummariseByNc(lines), p, out, width);
}

}  // namespace joblist_tool
