/* A second translation unit including the public header: its IID constant links without a clash. */
#include <string.h>

#include "joblist.h"

int SecondFileSeesSameIid(const IID* iid);

int SecondFileSeesSameIid(const IID* iid) {
    return memcmp(iid, &JOBLIST_IID_NcVariableService, sizeof *iid) == 0;
}
