// The one interpretation session of the module: its job list, its CommandFile and the line
// dispatcher.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/stream.h"
#include "settings/settings.h"

struct JobSession {
    platform::Stream jobList;
    platform::Stream commandFile;  // also the scan's output
    char commandFilePath[kPathFieldSize];
    int16_t lineCounter;
};

extern JobSession gJobSession;

// Builds "<TempDirectory>\<name>.in"; false (path untouched) when it would exceed 127 characters.
bool BuildCommandFilePath(const char* commandFileName, char* path);
// The same path for a given TempDirectory, into a field of kPathFieldSize; only writes path.
bool FormCommandFilePath(const char* tempDirectory, const char* commandFileName, char* path);

// The end of a run over a job list: flushes and closes the CommandFile and closes the job list.
// JOB_END or JOB_END_EMPTY by the CommandFile's whole length (unknown counts as not empty);
// JOB_COMMANDFILE_UNOPENABLE when the CommandFile could not be written completely, which must not
// pass for a finished job.
int16_t FinishCommandFile(platform::Stream& jobList, platform::Stream& commandFile);

int16_t RunInterpretJob(HostFileService* service, int16_t callType, int16_t mode,
                        const char* jobListPath, char* defaultDirectory,
                        const char* commandFileName, int16_t* lineNumber);

// Handles one line read from the job list (in its own writable buffer).
int16_t DispatchJobLine(char* line, HostFileService* service, int16_t mode, char* defaultDirectory);
