// The generators that turn one LOAD, COPY or SELECT job line into CommandFile lines. Each returns
// 1 (handled, written or not), -5 (program argument) or -6 (channel argument); with -5 and -6
// nothing is written. Program and channel arguments arrive in upper case.
#pragma once

#include <cstdint>

#include "joblist/job_line.h"
#include "platform/com.h"
#include "platform/stream.h"

// LOAD (kind 1) and COPY (kind 2) lines outside unload runs.
int16_t WriteLoadCopyCommands(platform::Stream& commandFile, HostFileService* service,
                              CommandKind kind, char* program, char* channelArgument,
                              char* defaultDirectory, const char* comment);

// LOAD and COPY lines of an unload run (mode 3).
int16_t WriteUnloadCommands(platform::Stream& commandFile, HostFileService* service,
                            CommandKind kind, char* program, char* channelArgument,
                            char* defaultDirectory, const char* comment);

// SELECT lines with mode 2.
int16_t WriteSelectCommand(platform::Stream& commandFile, HostFileService* service, char* program,
                           char* channelArgument, char* defaultDirectory, const char* extraArgument,
                           const char* comment);
