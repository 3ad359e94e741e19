// A finding in a job list, as every view shows it: an error of a line the library refused, or a
// warning or note of what it leaves out or reads otherwise than it is written.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "host/invocation.h"

namespace joblist_tool {

enum class Severity { kError, kWarning, kNote };

// "error", "warning" or "note".
const char* SeverityName(Severity severity);

// A name that may stand in the place of what the library refused, and the columns of the line it
// replaces (from 1, the end excluded): what a quick fix edits.
struct Suggestion {
    std::string name;
    size_t startColumn = 0;
    size_t endColumn = 0;
};

// Line and column are the file's own, counting from 1 (columns in bytes), the column where the
// token the diagnostic concerns starts and the one after it ends (the same for a place of no
// token). The code is its id, which one table holds with its words and severity: the result name
// (JOB_BAD_CHANNEL) or a short one (missing-program).
struct JobDiagnostic {
    std::string file;
    size_t line = 0;
    size_t column = 0;
    size_t endColumn = 0;
    Severity severity = Severity::kError;
    std::string message;
    std::string code;
    std::vector<std::string> notes;       // e.g. "did you mean 'NC1'?", at the same place
    std::vector<Suggestion> suggestions;  // the names that notes offer, as data
    // The line as the library read it (for a long line the piece of it) and the column of its
    // first byte: what a terminal shows under the message. Empty when it is not known.
    std::string source;
    size_t sourceColumn = 1;
};

// The warnings kept of one job list unless more are asked for; the rest are only counted, so that
// memory does not grow with the file (a job list of NUL lines has a warning on every line).
constexpr size_t kKeptWarnings = kDefaultWarningsKept;

// In the order of their places, those of one place as they came.
inline void SortByPlace(std::vector<JobDiagnostic>& diagnostics) {
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const auto& a, const auto& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

}  // namespace joblist_tool
