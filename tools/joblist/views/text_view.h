// The text form of job-list findings, as compilers write theirs, so that editors and CI can jump
// to them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/fix_plan.h"

namespace joblist_tool {

// "FILE:LINE:COLUMN: error: MESSAGE [CODE]" and one "FILE:LINE:COLUMN: note: ..." line per note,
// each ended by a line feed.
std::string GccText(const JobDiagnostic& diagnostic);

void PrintDiagnostics(const std::vector<JobDiagnostic>& diagnostics, std::FILE* stream);

// "FILE:LINE:COLUMN: fixed: 'OLD' -> 'NEW'", one line per fix that check --fix made.
std::string FixedText(const std::string& file, const std::vector<AppliedFix>& fixes);

// How to see what a view left out.
constexpr const char* kAllLinesHint = "--lines-kept 0 shows all";
constexpr const char* kAllWarningsHint = "--warnings-kept 0 shows all";

// "FILE: N more warnings, not shown (the first 1000 are; --warnings-kept 0 shows all)", for the
// warnings only counted past the `kept` first.
std::string LeftOutMessage(const std::string& name, size_t leftOut, size_t kept);

}  // namespace joblist_tool
