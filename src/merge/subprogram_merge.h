// Merge of a temporary part program ("TMP." + extension) into the saved one at its "M17".
#pragma once

#include <cstdint>

// Merges "TMP.<extension>" of the saved file's directory into the saved file from the first "M17"
// of its last 512 bytes on; the saved file then ends where the copied bytes end (an empty
// temporary file leaves it unchanged). 1: merged, or no "M17" in the tail (the temporary file is
// then deleted; a failed delete is not reported). 0: failure; the temporary file is kept and the
// saved file is as before. A failure after the copy began is undone by writing the old tail back;
// only when that fails too is the saved file partly overwritten, with the new content still in
// the temporary file. Paths over 127 characters, temporary paths over 127 and extensions over 11,
// and a saved file that is its own temporary file, give 0 and touch nothing.
int16_t MergeSubprogram(const char* path);
