// The job-line split as it was before the single-pass scan, kept unchanged as the reference that
// the unit tests and the differential fuzz target compare the library's split with, byte for byte.
#pragma once

#include <cstdint>

#include "joblist/job_line.h"

namespace reference {

int16_t SplitJobLine(char* line, JobLine* out);
CommandKind ClassifyCommand(const char* commandWord);
int16_t ParseJobLine(char* line, JobLine* out, CommandKind* kind);

}  // namespace reference
