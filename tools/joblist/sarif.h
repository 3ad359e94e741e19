// SARIF 2.1.0 output of job-list diagnostics, for code-scanning services.
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"

namespace joblist_tool {

// One SARIF log with one run of the tool: a rule per code met, a result per diagnostic, notes
// as related locations at the same place.
std::string SarifLog(const std::vector<JobDiagnostic>& diagnostics);

}  // namespace joblist_tool
