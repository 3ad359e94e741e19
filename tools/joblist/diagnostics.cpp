// Every diagnostic line of the tool itself starts with "joblist:" so that it stands out from the
// library's own; job-list findings start with the job list's place instead.
#include "diagnostics.h"

#include <cstdio>

#include "ascii.h"

namespace joblist_tool {
namespace {

// One write a message where stderr has no buffer (a Windows console), not one a character as
// the formatted print of mingw's C library makes there.
void Say(const char* kind, const std::string& message) {
    std::fputs(("joblist: " + std::string(kind) + ": " + ControlsEscaped(message) + "\n").c_str(),
               stderr);
}

}  // namespace

void Diagnostics::Trace(const std::string& message) const {
    if (trace_ && !muted_)
        Say("trace", message);
}

// Counts what no longer fits instead of storing it: after 130 messages, 100 are kept and 30 are
// counted as left out. The text is stored as given; only the line on stderr is escaped. It can be
// const because the members it changes are mutable.
void Diagnostics::Keep(bool error, const std::string& message) const {
    constexpr size_t kKeptMessages = 100;
    if (messages_.size() < kKeptMessages)
        messages_.push_back(ToolMessage{error, message});
    else
        ++messagesLeftOut_;
}

void Diagnostics::Warn(const std::string& message) const {
    if (muted_)
        return;
    Keep(false, message);
    Say("warning", message);
}

void Diagnostics::Error(const std::string& message) const {
    lastError_ = message;
    Keep(true, message);
    Say("error", message);
}

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::kError:
            return "error";
        case Severity::kWarning:
            return "warning";
        case Severity::kNote:
            // Leaves the switch for the return below, which also gives every path a value.
            break;
    }
    return "note";
}

std::string GccText(const JobDiagnostic& diagnostic) {
    std::string place = ControlsEscaped(diagnostic.file) + ":" + std::to_string(diagnostic.line) +
                        ":" + std::to_string(diagnostic.column) + ": ";
    std::string text = place + SeverityName(diagnostic.severity) + ": " +
                       ControlsEscaped(diagnostic.message) + " [" + diagnostic.code + "]\n";
    for (const std::string& note : diagnostic.notes)
        text += place + "note: " + ControlsEscaped(note) + "\n";
    return text;
}

}  // namespace joblist_tool
