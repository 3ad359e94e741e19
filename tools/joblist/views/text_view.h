// The text form of job-list findings, as compilers write theirs, so that editors and CI can jump
// to them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/fix_plan.h"
#include "host/invocation.h"

namespace joblist_tool {

// Whether a text view colours what it writes to that stream: --color always or never; for auto,
// never with NO_COLOR set (to anything but the empty string), always with FORCE_COLOR or
// CLICOLOR_FORCE set (to anything but "" and "0": a CI log that shows colours), else on a
// terminal that is not "dumb". A Windows console is then made to read the escape sequences.
bool UsesColor(ColorWhen when, std::FILE* stream);

// "FILE:LINE:COLUMN: error: MESSAGE [CODE]" and one "FILE:LINE:COLUMN: note: ..." line per note,
// each ended by a line feed. For a terminal (`color`) the place, the severity and the code are
// coloured as compilers colour them, and the source line follows the message with a caret under
// the column and the range underlined (source_excerpt.h).
std::string GccText(const JobDiagnostic& diagnostic, bool color = false);

void PrintDiagnostics(const std::vector<JobDiagnostic>& diagnostics, std::FILE* stream,
                      bool color = false);

// "FILE:LINE:COLUMN: fixed: 'OLD' -> 'NEW'", one line per fix that check --fix made.
std::string FixedText(const std::string& file, const std::vector<AppliedFix>& fixes);

// How to see what a view left out.
constexpr const char* kAllLinesHint = "--lines-kept 0 shows all";
constexpr const char* kAllWarningsHint = "--warnings-kept 0 shows all";

// "FILE: N more warnings, not shown (the first 1000 are; --warnings-kept 0 shows all)", for the
// warnings only counted past the `kept` first.
std::string LeftOutMessage(const std::string& name, size_t leftOut, size_t kept);

}  // namespace joblist_tool
