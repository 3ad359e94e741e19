// What a merge would change and what it did change: the library's own plan of the merge of a saved
// part program, with its paths as the user would type them, and the files before and after it.
// The library only ever writes from a point in the window at the saved file's end
// (kMergeTailWindow), so the tail of the saved file is kept and the rest streamed: memory stays
// bounded whatever the files' sizes.
#pragma once

#include <optional>
#include <string>

#include "merge/subprogram_merge.h"

namespace joblist_tool {

// What a path is before the call; only regular files are read, since a FIFO or a device would
// block or never end.
struct PathState {
    bool exists = false;
    bool regular = false;
    long long size = -1;
    std::string kind;
};

PathState StateOf(const std::string& path);

// The library takes a Windows path and finds the directory at its last backslash.
std::string WindowsPath(std::string path);

// The library's own plan of the merge, and its paths as the user would type them.
struct Plan {
    MergePlan library;
    std::optional<std::string> temporary;  // nothing when the library forms no temporary path
    std::string journal;
};

Plan PlanOf(const std::string& saved);

// The bytes from `offset` to the end, at most kMergeTailWindow of them.
std::string ReadTail(const std::string& path, long long offset);

// The first byte at which the file now differs from the tail it had at `offset`, the bytes in
// front of the tail being the ones the library never writes.
std::optional<long long> FirstChange(const std::string& path, long long offset,
                                     const std::string& tailBefore, long long sizeBefore,
                                     long long sizeAfter);

// The library's limits in words, from the core's constants.
std::string NoMergePoint();

// What the library would do with the files as they stand, in its order: the paths, the saved
// file, its tail, then the temporary file.
struct DryRunVerdict {
    std::string outcome;             // in words, with the answer the library would give
    std::optional<long long> point;  // where it would merge from
    bool succeeds = false;           // it would answer 1
    bool unknown = false;            // a journal's merge comes first: what follows cannot be told
    bool changes = false;            // the saved file would change
};
DryRunVerdict JudgeDryRun(const Plan& plan, const PathState& saved, const PathState& temporary);

// What the merge did.
struct MergeOutcome {
    int result = 0;
    PathState savedBefore, savedAfter, temporaryBefore;
    bool temporaryGone = false;
    std::optional<long long> changedFrom;
    bool lostWithoutMerge = false;  // answered 1 without an "M17": the temporary file is gone
};

}  // namespace joblist_tool
