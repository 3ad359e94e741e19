// Writing of CommandFile lines: a head, then " -NC=%s", " DISK", "#%s" as each generator's rules
// decide, then a line feed.
#pragma once

#include "platform/stream.h"

// Suffixes of one command line; a null text leaves its suffix out.
struct CommandSuffixes {
    const char* ncName = nullptr;   // " -NC=%s"
    bool disk = false;              // " DISK"
    const char* comment = nullptr;  // "#%s"
};

// Writes head, suffixes and line feed. False when a write failed.
bool WriteCommandLine(platform::Stream& commandFile, const char* head,
                      const CommandSuffixes& suffixes);

// Writes "<prefix><directory>\<file><after>", then suffixes and line feed.
bool WriteProgramCommandLine(platform::Stream& commandFile, const char* prefix,
                             const char* directoryPart, const char* filePart, const char* after,
                             const CommandSuffixes& suffixes);
