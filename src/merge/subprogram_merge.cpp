// Merge of a temporary part program into the saved one.
#include "merge/subprogram_merge.h"

// Not built yet.
int16_t MergeSubprogram(const char*) {
    return 0;
}
