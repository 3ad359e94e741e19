// Resolution of job-line channel arguments into NC names.
#include "channels/channel_table.h"

// Not built yet.
int16_t ResolveNcTargets(char*, int16_t, NcTargetList*, int16_t*) {
    return -6;
}
int16_t ResolveSelectChannel(const char*, char*, int32_t*) {
    return -6;
}
bool IsInConnectionList(const char*) {
    return false;
}
