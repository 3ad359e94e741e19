// The ListingFile that the host file service writes for a wildcard line, read back into command
// lines.
#pragma once

#include "joblist/command_targets.h"
#include "platform/stream.h"

// How a listed line is taken. Both cut it at its line feed and at its first "#" (the comment).
enum class ListedLineForm {
    // LOAD/COPY: the tail of the path from its last "-" on (with one blank before it) is the
    // service's own information, and job files are left out.
    kServiceTailCut,
    // UNLOAD: the path is taken whole.
    kWhole,
};

// Reads the ListingFile as it stands now and writes one command per listed program for each of
// the targets first to end - 1. A line without a program (a blank line) is skipped: it would
// become a command without one.
void WriteListedCommands(platform::Stream& commandFile, const CommandForm& form,
                         ListedLineForm lineForm, const CommandTargets& targets, int first,
                         int end);
