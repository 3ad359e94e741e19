// Merge of a temporary part program ("TMP." + extension) into the saved one at its "M17".
#pragma once

#include <cstdint>

// Merges "TMP.<extension>" of the saved file's directory into the saved file from the first "M17"
// of its last 512 bytes on; the saved file then ends where the copied bytes end (an empty
// temporary file leaves it unchanged). In place, with a rollback journal "TMP~<extension>" beside
// the saved file (separators of the extension as "~"): it holds the old tail and length and is on
// stable storage before the saved file is touched; the new content is on stable storage before the
// journal is marked committed and the temporary file deleted. A call that finds a journal first
// finishes that merge (deletes the consumed temporary file) or undoes it (old tail and length
// back), so a crash or power loss at any point, followed by the same call, merges exactly once.
// 1: merged (also when this call only finished an interrupted merge of this saved file), or no
// "M17" in the tail (the temporary file is then deleted; a failed delete is not reported).
// 0: failure; the temporary file is kept and the saved file is as before, or, when even the undo
// failed, the journal is left for the next call to undo. A temporary file that cannot be deleted
// (held by another program) is a failure too: the merge is undone. Paths over 127 characters,
// temporary paths over 127 and extensions over 11, a saved file that is the temporary file or the
// journal under any name (by identity), and a saved file, temporary file or journal that is not a
// regular file, give 0 and touch nothing.
int16_t MergeSubprogram(const char* path);
