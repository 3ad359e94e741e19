#include "views/text_view.h"

#include "support/ascii.h"

namespace joblist_tool {

std::string GccText(const JobDiagnostic& diagnostic) {
    std::string place = ControlsEscaped(diagnostic.file) + ":" + std::to_string(diagnostic.line) +
                        ":" + std::to_string(diagnostic.column) + ": ";
    std::string text = place + SeverityName(diagnostic.severity) + ": " +
                       ControlsEscaped(diagnostic.message) + " [" + diagnostic.code + "]\n";
    for (const std::string& note : diagnostic.notes)
        text += place + "note: " + ControlsEscaped(note) + "\n";
    return text;
}

void PrintDiagnostics(const std::vector<JobDiagnostic>& diagnostics, std::FILE* stream) {
    for (const JobDiagnostic& diagnostic : diagnostics)
        std::fputs(GccText(diagnostic).c_str(), stream);
}

std::string FixedText(const std::string& file, const std::vector<AppliedFix>& fixes) {
    std::string text;
    for (const AppliedFix& fix : fixes)
        text += ControlsEscaped(file) + ":" + std::to_string(fix.line) + ":" +
                std::to_string(fix.column) + ": fixed: '" + ControlsEscaped(fix.before) + "' -> '" +
                ControlsEscaped(fix.after) + "'\n";
    return text;
}

std::string LeftOutMessage(const std::string& name, size_t leftOut, size_t kept) {
    return name + ": " + std::to_string(leftOut) + " more " +
           (leftOut == 1 ? "warning" : "warnings") + ", not shown (the first " +
           std::to_string(kept) + " are; " + kAllWarningsHint + ")";
}

}  // namespace joblist_tool
