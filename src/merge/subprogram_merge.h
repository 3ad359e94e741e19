// Merge of a temporary part program ("TMP." + extension) into the saved one at its "M17".
#pragma once

#include <cstdint>

// 1: merged, or no "M17" in the saved file's last 512 bytes; 0: failure, the temporary file kept.
int16_t MergeSubprogram(const char* path);
