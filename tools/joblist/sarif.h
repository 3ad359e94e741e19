// SARIF 2.1.0 output of job-list diagnostics, for code-scanning services.
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"

namespace joblist_tool {

// One SARIF log with one run of the tool: a rule per code met, a result per diagnostic, notes
// as related locations at the same place, and one invocation with the exit status (successful
// for 0 and 1, which are findings, not failures) and the tool's own messages as notifications.
std::string SarifLog(const std::vector<JobDiagnostic>& diagnostics, int exitStatus,
                     const Diagnostics& messages);

// The artifact URI of a job list as named: relative with "/" between its parts, an absolute
// path as a file URI (file:///C:/... for a Windows drive path), each byte outside the URI's
// unreserved characters percent-encoded.
std::string ArtifactUri(const std::string& path);

}  // namespace joblist_tool
