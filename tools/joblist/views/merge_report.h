// The views of merge: with --dry-run a unified diff of what the merge would change and the outcome,
// else what the call changed; each as text or as one JSON object.
#pragma once

#include <string>

#include "analysis/merge_plan.h"

namespace joblist_tool {

// The diff on stdout and the outcome on stderr, or the JSON object.
void PrintDryRun(bool json, const std::string& saved, const Plan& plan,
                 const DryRunVerdict& verdict);
void PrintMerge(bool json, const std::string& saved, const Plan& plan, const MergeOutcome& merged);

}  // namespace joblist_tool
