#include "lsp/formatting.h"

#include <vector>

#include "joblist/job_line.h"
#include "lsp/diagnostics.h"
#include "lsp/features.h"
#include "lsp/json_rpc.h"
#include "lsp/positions.h"
#include "support/ascii.h"
#include "support/code_page.h"

namespace joblist_tool {
namespace {

bool HasControlCharacter(const std::string& line) {
    for (char c : line) {
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

// What the library does with each line: the same records, the same command lines.
bool SameTargets(const std::vector<LineTarget>& a, const std::vector<LineTarget>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].nc != b[i].nc || a[i].channel != b[i].channel)
            return false;
    }
    return true;
}

bool SameEffect(const JobListAnalysis& before, const JobListAnalysis& after) {
    if (before.finalResult != after.finalResult || before.lines.Size() != after.lines.Size() ||
        before.lines.leftOut != 0 || after.lines.leftOut != 0)
        return false;
    for (size_t i = 0; i < before.lines.Size(); ++i) {
        LineRecord a = before.lines.At(i), b = after.lines.At(i);
        if (a.line != b.line || a.piece.fileLine != b.piece.fileLine || a.result != b.result ||
            a.resolved != b.resolved || a.machineSwitch != b.machineSwitch || a.path != b.path ||
            a.commandLines != b.commandLines || a.commands != b.commands || a.notes != b.notes ||
            !SameTargets(a.targets, b.targets))
            return false;
    }
    return true;
}

}  // namespace

std::string CanonicalLine(const std::string& line) {
    // A line the library reads in more than one piece would be read otherwise once shortened.
    if (line.size() + 1 > kJobLineReadLimit || HasControlCharacter(line))
        return line;
    JobLineTokens places;
    int16_t count = LocateJobLineTokens(line.c_str(), &places);
    if (count == 0 || places.trailingLength != 0 ||
        ClassifyCommand(places.split + places.offsets[0]) == kNotACommand)
        return line;
    std::string canonical;
    // The library upper-cases the program and channel arguments before it reads them, and reads
    // the command word and a SELECT's DISK without regard to case.
    for (int16_t i = 0; i < count; ++i)
        canonical += (i == 0 ? "" : " ") + ToUpperAscii(places.split + places.offsets[i]);
    if (places.cut < line.size()) {
        canonical += canonical.size() < places.cut ? std::string(places.cut - canonical.size(), ' ')
                                                   : std::string(" ");
        canonical += line.substr(places.cut);
    }
    // The blank put before a comment right after the last token must not take it past the read.
    return canonical.size() + 1 > kJobLineReadLimit ? line : canonical;
}

Json Formatting(Document& document, LoadedPanel& panel) {
    Json edits = Json::array();
    const DocumentAnalysis* before = AnalysisOf(document, panel);
    if (before == nullptr || !before->unwritten.empty() || !before->analysis.unanalysed.empty())
        return edits;
    std::vector<std::string> lines = TextLines(document.text);
    std::string formatted;
    for (size_t number = 0; number < lines.size(); ++number) {
        const std::string& utf8 = lines[number];
        std::string line = Windows1252FromUtf8(utf8);
        // A character outside the code page would come back as '?'.
        std::string canonical =
            Utf8FromWindows1252(line) == utf8 ? Utf8FromWindows1252(CanonicalLine(line)) : utf8;
        if (canonical != utf8) {
            edits.push_back(Json{{"range", RangeOf(number, 0, Utf16Offset(utf8, utf8.size()))},
                                 {"newText", canonical}});
        }
        size_t end = number + 1 < document.lineStarts.size() ? document.lineStarts[number + 1]
                                                             : document.text.size();
        size_t lineEnd = document.lineStarts[number] + utf8.size();
        formatted += canonical + document.text.substr(lineEnd, end - lineEnd);
    }
    if (edits.empty())
        return edits;
    std::string file = DocumentFile(*panel.host);
    std::string name = document.path.empty() ? file : document.path;
    std::shared_ptr<const DocumentAnalysis> after = AnalyseText(*panel.host, name, formatted, file);
    if (!after->unwritten.empty() || !after->analysis.unanalysed.empty() ||
        !SameEffect(before->analysis, after->analysis)) {
        panel.host->messages.Warn("formatting of " + name +
                                  " left out: the library would read the formatted text otherwise");
        return Json::array();
    }
    return edits;
}

}  // namespace joblist_tool
