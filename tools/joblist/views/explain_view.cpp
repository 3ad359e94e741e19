#include "views/explain_view.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/nc_summary.h"
#include "joblist.h"
#include "support/ascii.h"
#include "support/result_codes.h"
#include "views/line_words.h"
#include "views/text_view.h"

namespace joblist_tool {
namespace {

constexpr size_t kJobColumn = 40;  // the job line's column; longer texts are cut with "..."
constexpr size_t kNumberColumn = 6;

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

void PrintRow(std::FILE* out, const Palette& p, const std::string& number, const std::string& job,
              const char* color, const std::string& wrote) {
    std::fprintf(out, "%s%*s%s  %s  %s%s%s\n", p.dim, int(kNumberColumn), number.c_str(), p.reset,
                 Padded(job, kJobColumn).c_str(), color, wrote.c_str(), p.reset);
}

// What each NC receives, after the table: an NC a paragraph, its command lines in the host's
// order beside the job line that wrote them.
void PrintNcSummary(const NcSummary& summary, const Palette& p, std::FILE* out) {
    std::fprintf(out, "\n%s%*s  %s%s\n", p.heading, int(kNumberColumn), "line",
                 "what each NC receives, in the order the host carries it out", p.reset);
    if (summary.ncs.empty())
        std::fprintf(out, "%*s  nothing: the CommandFile has no command line\n", int(kNumberColumn),
                     "");
    for (const NcShare& share : summary.ncs) {
        std::fprintf(out, "%s%*s  %s%s\n", p.heading, int(kNumberColumn), "",
                     ControlsEscaped(NcNamed(share.nc)).c_str(), p.reset);
        for (const NcReceipt& receipt : share.commands) {
            std::string number = receipt.fileLine != 0 ? std::to_string(receipt.fileLine) : "";
            std::fprintf(out, "%s%*s%s    %s%s%s\n", p.dim, int(kNumberColumn), number.c_str(),
                         p.reset, p.command, ControlsEscaped(SentWords(receipt.command)).c_str(),
                         p.reset);
        }
    }
    if (summary.linesLeftOut > 0) {
        std::fprintf(out,
                     "%sthe summary is of the lines shown only: %zu more were not kept (%s)%s\n",
                     p.dim, summary.linesLeftOut, kAllLinesHint, p.reset);
    }
}

}  // namespace

bool UsesColor(ColorWhen when, std::FILE* stream) {
    if (when != ColorWhen::kAuto)
        return when == ColorWhen::kAlways;
    const char* noColor = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    if (noColor != nullptr && *noColor != '\0')
        return false;
    if (term != nullptr && std::strcmp(term, "dumb") == 0)
        return false;
    return isatty(fileno(stream)) != 0;
}

void PrintExplanation(const KeptLines& lines, bool color, std::FILE* out) {
    const Palette& p = color ? kColors : kPlain;
    std::fprintf(out, "%s%*s  %s  %s%s\n", p.heading, int(kNumberColumn), "line",
                 Padded("job line", kJobColumn).c_str(), "command lines, or why none", p.reset);
    for (size_t i = 0; i < lines.Size(); ++i) {
        LineRecord record = lines.At(i);
        std::string number = std::to_string(record.piece.fileLine != 0 ? record.piece.fileLine
                                                                       : size_t(record.line));
        std::string job = ControlsEscaped(PieceLineText(record.piece));
        if (record.commands.empty()) {
            bool fault = record.result != JOB_DONE;
            bool quiet = record.path.empty() && record.notes.empty() && !fault;
            PrintRow(out, p, number, job,
                     fault   ? p.fault
                     : quiet ? p.dim
                             : p.reason,
                     WhyNone(record));
        }
        for (size_t c = 0; c < record.commands.size(); ++c) {
            PrintRow(out, p, c == 0 ? number : "", c == 0 ? job : "", p.command,
                     ControlsEscaped(record.commands[c]));
        }
        for (const ServiceQuestion& question : record.questions) {
            PrintRow(out, p, "", "", p.answer,
                     "  " + question.service + ": " + ControlsEscaped(question.question) + ": " +
                         ControlsEscaped(question.answer));
        }
    }
    if (lines.leftOut > 0) {
        std::fprintf(out, "%s%zu more lines, not shown (the first %zu are; %s)%s\n", p.dim,
                     lines.leftOut, lines.Size(), kAllLinesHint, p.reset);
    }
    PrintNcSummary(SummariseByNc(lines), p, out);
}

}  // namespace joblist_tool
