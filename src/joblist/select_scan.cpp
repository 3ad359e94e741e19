// The select scan: the SELECT commands of one workpiece directory, in one call.
#include "joblist/job_session.h"

SelectScanState gSelectScan;

// Not built yet.
int16_t RunSelectScan(const char*, char*, const char*, int16_t* lineNumber) {
    if (lineNumber != nullptr)
        *lineNumber = gSelectScan.lineCounter;
    return JOB_JOBLIST_UNOPENABLE;
}

int16_t ScanJobLine(char*, char*) {
    return 1;
}
