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

// merge's refusals before the call and its warnings around it.
std::string NotAPartProgram(const std::string& path, const std::string& kind);
std::string NoPlainFile(const std::string& path);  // at the temporary file's or journal's name
std::string TemporaryOfAnotherUser(const std::string& temporary);
std::string JournalThere(const std::string& journal);
// Another user's journal: left standing in a sticky folder, or moved aside by the library.
std::string JournalOfAnotherUserStays(const std::string& journal);
std::string JournalOfAnotherUserMoved(const std::string& journal);
// The library answered 1 without a merge point: the temporary file is gone, never merged.
std::string TemporaryDeletedUnmerged(const std::string& saved, const std::string& temporary);

}  // namespace joblist_tool
