/*
 * Works out what merging a temporary file into a saved one would do, and where a merge changed the
 * saved file. PlanOf takes the library's plan for the saved path and spells its temporary and
 * journal paths as the user would; JudgeDryRun weighs that plan against the states StateOf gives
 * and words the outcome. ReadTail and FirstChange belong together: the tail read before a merge is
 * what the file is compared with afterwards, at the same offset.
 */
#include "analysis/merge_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "common/field_sizes.h"
#include "support/open_file.h"

#ifndef S_ISSOCK
#define S_ISSOCK(mode) false  // Windows has no sockets in the file system
#endif

namespace joblist_tool {
namespace {

// A path the library formed beside `windowsSaved`, spelt as the user spelt the saved file's
// folder: the part after the folder keeps the user's separator.
std::string AsTyped(const std::string& saved, const std::string& windowsSaved,
                    const char* libraryPath) {
    size_t typedFolder = saved.find_last_of("/\\");
    // The library's path must start with the same folder as windowsSaved, since it is cut at that
    // length. For "out/A.SPF" the cut is at 4, so "out\B.TMP" becomes "out/B.TMP"; for a bare
    // "A.SPF" the ".\" that WindowsPath added is cut off, leaving "B.TMP".
    size_t libraryFolder = windowsSaved.rfind('\\') + 1;
    char separator = typedFolder == std::string::npos ? '/' : saved[typedFolder];
    std::string rest = std::string(libraryPath).substr(libraryFolder);
    std::replace(rest.begin(), rest.end(), '\\', separator);
    return saved.substr(0, typedFolder == std::string::npos ? 0 : typedFolder + 1) + rest;
}

std::string RefusedPaths() {
    // One less than each capacity, which leaves room for the ending NUL.
    return "over " + std::to_string(kMergePathCapacity - 1) + " characters, an extension over " +
           std::to_string(kMergeExtensionCapacity - 1);
}

}  // namespace

PathState StateOf(const std::string& path) {
    PathState state;
    struct stat info;
    // Any failure of stat, not just a missing file, returns the state as it was made.
    if (stat(path.c_str(), &info) != 0)
        return state;
    state.exists = true;
    state.regular = S_ISREG(info.st_mode);
    // -1 keeps what has no size of its own apart from an empty regular file, whose size is 0.
    state.size = state.regular ? static_cast<long long>(info.st_size) : -1;
    state.kind = S_ISDIR(info.st_mode)                            ? "a directory"
                 : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                 : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                 : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                  : "no regular file";
    return state;
}

std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    // A bare name gets a folder, so "A.SPF" becomes ".\A.SPF", while "out/A.SPF" has one already
    // as "out\A.SPF".
    return path.find('\\') == std::string::npos ? ".\\" + path : path;
}

Plan PlanOf(const std::string& saved) {
    Plan plan;
    std::string windowsSaved = WindowsPath(saved);
    plan.library = PlanMerge(windowsSaved.c_str());
    // When the library forms no temporary path, plan.temporary stays without a value, which
    // JudgeDryRun takes as refused paths.
    if (plan.library.temporaryPath[0] != '\0') {
        plan.temporary = AsTyped(saved, windowsSaved, plan.library.temporaryPath);
        plan.journal = AsTyped(saved, windowsSaved, plan.library.journalPath);
    }
    return plan;
}

std::string ReadTail(const std::string& path, long long offset) {
    File file(path);
    std::string tail(kMergeTailWindow, '\0');
    if (file.get() == nullptr || fseeko(file.get(), offset, SEEK_SET) != 0)
        return "";
    // Cut to what was read: a file that ends inside the window gives a shorter tail, and one that
    // ends at or before the offset an empty one.
    tail.resize(std::fread(&tail[0], 1, tail.size(), file.get()));
    return tail;
}

// The first byte at which the file now differs from the tail it had at `offset`, the bytes in
// front of the tail being the ones the library never writes.
std::optional<long long> FirstChange(const std::string& path, long long offset,
                                     const std::string& tailBefore, long long sizeBefore,
                                     long long sizeAfter) {
    File file(path);
    if (file.get() == nullptr || fseeko(file.get(), offset, SEEK_SET) != 0)
        return std::nullopt;
    char chunk[kChunk];
    long long position = offset;
    size_t compared = 0;
    size_t read;
    // Stops at the end of the old tail or of the file, whichever comes first; a difference in
    // length is left to the sizes below.
    while (compared < tailBefore.size() &&
           (read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        for (size_t i = 0; i < read && compared < tailBefore.size(); ++i, ++compared, ++position) {
            if (chunk[i] != tailBefore[compared])
                return position;
        }
    }
    // The bytes compared are equal, so the change starts where the shorter of the two ends: at 100
    // for a file grown from 100 to 140 bytes, at 80 for one cut from 100 to 80.
    if (sizeAfter != sizeBefore)
        return std::min(sizeBefore, sizeAfter);
    return std::nullopt;
}

std::string NoMergePoint() {
    return "no \"M17\" in the last " + std::to_string(kMergeTailWindow) + " bytes";
}

DryRunVerdict JudgeDryRun(const Plan& plan, const PathState& savedState,
                          const PathState& temporaryState) {
    const std::optional<std::string>& temporary = plan.temporary;
    DryRunVerdict verdict;
    std::string& outcome = verdict.outcome;
    std::optional<long long>& point = verdict.point;
    // The order of the cases matters: the journal's path is set only along with the temporary one,
    // and a journal left behind makes the merge point and the files' states below no guide to the
    // outcome.
    if (!temporary || !plan.library.pathsAccepted) {
        outcome = "the library refuses these paths (" + RefusedPaths() +
                  ", no extension, or the temporary file itself): the merge would fail (0)";
    } else if (StateOf(plan.journal).exists) {
        // The library finishes or undoes that merge first, from the journal's content, or sets
        // the journal aside when it does not describe this saved file as it stands.
        outcome = "the journal " + plan.journal +
                  " of an interrupted merge is there: the library would first finish or undo "
                  "that merge (or set the journal aside), so what follows cannot be shown";
        verdict.unknown = true;
    } else if (!savedState.exists) {
        outcome = "the saved file is missing: the merge would fail (0)";
    } else {
        // 0 is a merge point like any other, the very start of the file; only a negative one means
        // none was found.
        if (plan.library.mergePoint >= 0)
            point = plan.library.mergePoint;
        // Without a merge point the temporary file is not needed for success; with one, its
        // absence makes the merge fail.
        verdict.succeeds = !point || temporaryState.exists;
        if (!point)
            outcome = NoMergePoint() +
                      ": nothing would be merged, and the temporary file would be deleted (1)";
        else if (!temporaryState.exists)
            outcome = "no temporary file: the merge would fail (0)";
        else if (temporaryState.size == 0)
            outcome =
                "the temporary file is empty: the saved file would stay as it is and the "
                "temporary file be deleted (1)";
        else
            outcome = "merged from byte " + std::to_string(*point) + " on (1)";
    }
    // The point is set only in the last case above, so refused paths, a journal or a missing saved
    // file leave this false, as does an empty temporary file.
    verdict.changes = point && temporaryState.exists && temporaryState.size > 0;
    return verdict;
}

}  // namespace joblist_tool
