// SARIF 2.1.0 output of job-list diagnostics, for code-scanning services.
#pragma once

#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "support/messages.h"

namespace joblist_tool {

// One SARIF log with one run of the tool: a rule per code met, a result per diagnostic, notes
// as related locations at the same place, and one invocation with the exit status (successful
// for 0 and 1, which are findings, not failures) and the tool's own messages as notifications.
std::string SarifLog(const std::vector<JobDiagnostic>& diagnostics, int exitStatus,
                     const Messages& messages);

}  // namespace joblist_tool
