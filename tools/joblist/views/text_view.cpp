/*
 * Builds the text of findings, fixes and omission notices as strings, with PrintDiagnostics alone
 * writing them to a stream. UsesColor settles the colour question once per stream, and its answer
 * is passed down to GccText, which adds the source excerpt only when it is true. Text taken from
 * files and messages goes through ControlsEscaped or ExcerptOf before the colour sequences are put
 * around it, so that the sequences themselves stay intact.
 */
#include "views/text_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/ascii.h"
#include "support/terminal.h"
#include "views/source_excerpt.h"

namespace joblist_tool {
namespace {

// The SGR sequences compilers colour their diagnostics with.
constexpr const char* kBold = "\033[1m";
constexpr const char* kReset = "\033[0m";

const char* SeverityColor(Severity severity) {
    switch (severity) {
        case Severity::kError:
            return "\033[1;31m";
        case Severity::kWarning:
            return "\033[1;35m";
        // Leaves the switch for the shared return, so that a value outside the enum gets the note
        // colour too.
        case Severity::kNote:
            break;
    }
    return "\033[1;36m";
}

// FORCE_COLOR and CLICOLOR_FORCE: "0" asks for no force.
bool IsForced(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// The source line under the message and the marks under it, behind a gutter with the line's
// number:
//     3 | LOAD /MPF/P1.MPF CG=SET_X
//       |                  ^~~~~~~~
std::string Excerpt(const JobDiagnostic& diagnostic, const char* color, const char* reset) {
    // Columns are turned into offsets by subtraction, and a column before the start of the source
    // text would wrap round to a huge size_t.
    if (diagnostic.source.empty() || diagnostic.column < diagnostic.sourceColumn)
        return "";
    // `source` begins at sourceColumn, so offsets count from there: with sourceColumn 1, column 18
    // and endColumn 26, the range is bytes 17 to 25, end excluded.
    size_t begin = diagnostic.column - diagnostic.sourceColumn;
    // An end at or before the column means no range, and begin == end marks the one place.
    size_t end = diagnostic.endColumn > diagnostic.column
                     ? diagnostic.endColumn - diagnostic.sourceColumn
                     : begin;
    SourceExcerpt excerpt = ExcerptOf(diagnostic.source, begin, end);
    std::string number = std::to_string(diagnostic.line);
    size_t width = std::max<size_t>(5, number.size() + 1);
    std::string gutter = std::string(width - number.size(), ' ') + number + " | ";
    std::string blank = std::string(width, ' ') + " | ";
    const std::string& shown = excerpt.shown;
    // With no mark in the line, find_first_not_of gives npos, and substr would throw for it; the
    // minimum turns it into the length, so the marked part is empty.
    size_t lead = std::min(excerpt.marks.find_first_not_of(' '), excerpt.marks.size());
    return gutter + shown.substr(0, excerpt.rangeBegin) + color +
           shown.substr(excerpt.rangeBegin, excerpt.rangeEnd - excerpt.rangeBegin) + reset +
           shown.substr(excerpt.rangeEnd) + "\n" + blank + excerpt.marks.substr(0, lead) + color +
           excerpt.marks.substr(lead) + reset + "\n";
}

}  // namespace

bool UsesColor(ColorWhen when, std::FILE* stream) {
    bool color = when == ColorWhen::kAlways;
    if (when == ColorWhen::kAuto) {
        const char* term = std::getenv("TERM");
        const char* noColor = std::getenv("NO_COLOR");
        // NO_COLOR is tested first and so wins over both forcing variables, which in turn win over
        // a dumb terminal or a pipe. An unset TERM does not rule colour out.
        color = (noColor == nullptr || *noColor == '\0') &&
                (IsForced("FORCE_COLOR") || IsForced("CLICOLOR_FORCE") ||
                 ((term == nullptr || std::strcmp(term, "dumb") != 0) && IsTerminal(stream)));
    }
    // Must come before the first coloured text is written, so call this function ahead of any
    // output that relies on its answer.
    if (color)
        AcceptEscapes(stream);
    return color;
}

std::string GccText(const JobDiagnostic& diagnostic, bool color) {
    // Without colour these are empty strings, so one concatenation serves both forms.
    const char* bold = color ? kBold : "";
    const char* reset = color ? kReset : "";
    const char* severity = color ? SeverityColor(diagnostic.severity) : "";
    std::string place = std::string(bold) + ControlsEscaped(diagnostic.file) + ":" +
                        std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column) +
                        ":" + reset + " ";
    std::string text = place + severity + SeverityName(diagnostic.severity) + ":" + reset + " " +
                       ControlsEscaped(diagnostic.message) + " [" + severity + diagnostic.code +
                       reset + "]\n";
    // Plain output leaves the excerpt out, so each finding and note keeps to a line of its own
    // that starts with its place.
    if (color)
        text += Excerpt(diagnostic, severity, reset);
    // Notes have no place of their own here and repeat that of the diagnostic.
    for (const std::string& note : diagnostic.notes) {
        text += place + (color ? SeverityColor(Severity::kNote) : "") + "note:" + reset + " " +
                ControlsEscaped(note) + "\n";
    }
    return text;
}

void PrintDiagnostics(const std::vector<JobDiagnostic>& diagnostics, std::FILE* stream,
                      bool color) {
    for (const JobDiagnostic& diagnostic : diagnostics)
        std::fputs(GccText(diagnostic, color).c_str(), stream);
}

// Without fixes the result is empty, with no line feed either.
std::string FixedText(const std::string& file, const std::vector<AppliedFix>& fixes) {
    std::string text;
    for (const AppliedFix& fix : fixes)
        text += ControlsEscaped(file) + ":" + std::to_string(fix.line) + ":" +
                std::to_string(fix.column) + ": fixed: '" + ControlsEscaped(fix.before) + "' -> '" +
                ControlsEscaped(fix.after) + "'\n";
    return text;
}

// Only a count of exactly 1 takes the singular. The text has no line feed, which is left to the
// caller.
std::string LeftOutMessage(const std::string& name, size_t leftOut, size_t kept) {
    return name + ": " + std::to_string(leftOut) + " more " +
           (leftOut == 1 ? "warning" : "warnings") + ", not shown (the first " +
           std::to_string(kept) + " are; " + kAllWarningsHint + ")";
}

}  // namespace joblist_tool
