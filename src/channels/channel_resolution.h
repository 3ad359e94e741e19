// Resolution of job-line channel arguments into NC names, from the ChannelTable and the
// ConnectionList.
#pragma once

#include <cstdint>

#include "channels/channel_types.h"

// NC names that one LOAD, COPY or UNLOAD line addresses.
struct NcTargetList {
    char entries[kMaxNcTargets][kNcNameFieldSize];
    int16_t count;
};

// Resolves a channel argument (upper case) into NC targets; JOB_DONE, or JOB_BAD_CHANNEL when it
// cannot be resolved. A lone "*" names every connected NC only where starNamesConnected (COPY).
// The NC form cuts the caller's argument at its first comma. A name taken as written (the NC form
// without a table) that does not fit an entry gives JOB_BAD_CHANNEL rather than a cut name for
// another NC.
int16_t ResolveNcTargets(char* channelArgument, bool starNamesConnected, NcTargetList* targets,
                         int16_t* count);

// Resolves a SELECT channel argument into an NC name (field of kNcNameFieldSize, emptied by the
// caller) and a channel number (set to 0 by the caller); JOB_DONE, or JOB_BAD_CHANNEL. A
// written-out NC name (before the comma of "CH=NC,n") longer than 31 characters gives
// JOB_BAD_CHANNEL rather than a cut name.
int16_t ResolveSelectChannel(const char* channelArgument, char* ncName, int32_t* channelNumber);

// True when the name is in the ConnectionList, compared without regard to case.
bool IsInConnectionList(const char* name);
