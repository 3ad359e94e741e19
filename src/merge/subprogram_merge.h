// Merge of a temporary part program ("TMP." + extension) into the saved one at its "M17".
#pragma once

#include <cstdint>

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
// link, folder, FIFO or device; a temporary file that another program writes, or that changed
// while it was copied (the merge is then undone).
int16_t MergeSubprogram(const char* path);
