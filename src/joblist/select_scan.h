// The select scan: the SELECT commands of one workpiece directory, in one call, into a new
// CommandFile that shares the interpretation session's handle and path.
#pragma once

#include <cstdint>

#include "platform/stream.h"

struct SelectScanState {
    platform::Stream jobList;
    int16_t lineCounter;
};

extern SelectScanState gSelectScan;

int16_t RunSelectScan(const char* jobListPath, char* workpieceDirectory,
                      const char* commandFileName, int16_t* lineNumber);

// Handles one line of the scan.
int16_t ScanJobLine(char* line, char* workpieceDirectory);
