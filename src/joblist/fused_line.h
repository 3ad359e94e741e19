// The common line shape in one pass: an explicit LOAD or COPY line taken from the job list's read
// buffer straight into the CommandFile's write buffer, with the split, the upper-casing, the
// program path and the command line in the same pass; a line without a command, and a SELECT
// line the mode leaves out, only counted. Any other line, and any line it is not certain of, is
// left to the passes (job_line.h, program_path.h, the generators), whose results it gives byte
// for byte.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/stream.h"

// Whether the lines of a step call may take the fused path: LOAD and COPY written as commands
// (not unloaded), no machine switch, no existence test that asks the file service, and no line
// observer to tell.
bool FusedLinesApply(HostFileService* service, int16_t mode);

// Handles up to `lines` of the job list's next lines as long as each has the common shape, and
// gives how many it handled, each with the result DispatchJobLine gives for it (JOB_DONE). It
// stops after a line whose command line could not be written, which shows in the CommandFile's
// error state as it does with the passes, and before a line of any other shape, of which it has
// read, written and changed nothing.
int HandleFusedLines(platform::Stream& jobList, platform::Stream& commandFile, int16_t mode,
                     char* defaultDirectory, int lines);

// The same for a line that ReadLine read, `length` characters (up to its line feed) in its own
// buffer, as the passes would get it: one that crossed the end of the read buffer. False for a
// line of any other shape, with nothing written or changed: the passes then handle it.
bool HandleFusedCopy(const char* line, size_t length, platform::Stream& commandFile, int16_t mode,
                     char* defaultDirectory);

// For tests and fuzzers that hold the fused path against the passes: whether step calls take it
// (it is on in the library), and how many lines it handled since the last open call.
struct FusedLineState {
    bool enabled = true;
    int32_t handled = 0;
};
extern FusedLineState gFusedLines;
