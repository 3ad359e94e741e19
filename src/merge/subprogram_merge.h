// Merge of a temporary part program ("TMP." + extension) into the saved one at its "M17".
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/field_sizes.h"

// Merges "TMP.<extension>" of the saved file's directory into the saved file from the first "M17"
// of its last 512 bytes on; the saved file then ends where the copied bytes end (an empty
// temporary file leaves it unchanged). In place, crash-safe through a rollback journal
// "TMP~<extension>" beside the saved file, which is also the lock that keeps merges sharing the
// temporary file apart; a journal left by a crash is finished or undone first, once it is proved
// to describe this saved file as it stands (README, "The merge journal").
// 1: merged (also when this call only finished an interrupted merge of this saved file), or no
// "M17" in the tail (the temporary file is then deleted; a failed delete is not reported).
// 0: failure; the temporary file is kept and the saved file is as before, or, when even the undo
// failed, the journal is left for the next call to undo. Also 0, with nothing touched: another
// merge of the same temporary file still running after a bounded wait; paths over 127
// characters, temporary paths over 127 and extensions over 11; a saved file that is the temporary
// file or the journal under any name (by identity); a temporary file or journal name that is a
// link, folder, FIFO or device of this user; a temporary file of another user; what another user
// left at the journal's name where the folder does not let it be moved aside; a temporary file
// that another program writes, or that changed while it was copied (the merge is then undone);
// a saved name that no longer names the file merged into (the program saved again by replacing
// it while it was merged: that merge is undone and the save kept).
// A journal is applied only when the calling user made it and nobody else may write it.
int16_t MergeSubprogram(const char* path);

// What a merge of this saved file would start from, told without changing any file: the paths it
// forms and the merge point its tail holds. For reports and dry runs of the merge.
struct MergePlan {
    static constexpr size_t kPathCapacity = kMergePathCapacity;
    // What stands at the temporary file's and the journal's names; NotAFile (a link, folder,
    // FIFO or device of this user) makes the merge give 0 and touch nothing. OtherUsers: another
    // user's, of any kind: as the temporary file never merged (0, nothing touched); at the
    // journal's name never applied, moved aside where the folder allows, otherwise 0.
    enum class Found { Nothing, File, NotAFile, OtherUsers };
    bool pathsAccepted = false;              // false: the merge gives 0 and touches nothing
    char temporaryPath[kPathCapacity] = {};  // empty when no temporary path can be formed
    char journalPath[kPathCapacity] = {};
    Found temporary = Found::Nothing;
    Found journal = Found::Nothing;
    int64_t savedLength = -1;  // -1: the saved file cannot be read
    int64_t tailStart = -1;    // where the window searched for "M17" starts
    int64_t mergePoint = -1;   // the "M" of the first "M17" there; -1: none
};
// Reads at most the saved file's last 1 KiB; a saved file that is not a regular file is not read.
MergePlan PlanMerge(const char* path);
