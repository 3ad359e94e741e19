// Resolution of job-line channel arguments into NC names, from the ChannelTable and the
// ConnectionList.
#pragma once

#include <cstddef>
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

// The keys of the channel argument's named forms (CG=SET, CH=CHANNEL, NC=NC). A form is
// recognised wherever its key stands in the argument, and its name starts after the first "=".
inline constexpr char kSetKey[] = "CG=";
inline constexpr char kChannelKey[] = "CH=";
inline constexpr char kNcKey[] = "NC=";

// What a channel argument is, for messages: its form and why it did not resolve.
enum class ChannelForm : uint8_t {
    kAbsent,        // no channel argument
    kAllConnected,  // "*"
    kSet,           // "CG=SET"
    kChannel,       // "CH=CHANNEL"
    kNcChannel,     // "CH=NC,NUMBER": SELECT's; LOAD and COPY take it for a channel name
    kNc,            // "NC=NC"
    kUnknownKey,    // a "=" without CG=, CH= or NC=
    kNoEquals,      // neither a "=" nor a "*" the line takes
};

enum class ChannelFault : uint8_t {
    kNone = 0,         // it resolves
    kNotAForm,         // kNoEquals, kUnknownKey
    kStarOnlyOnCopy,   // "*" without "=" on a line other than COPY
    kNoChannelMenu,    // a set or channel name with no ChannelTable published
    kUnknownSet,       // no set of that name
    kEmptySet,         // the set has no channel
    kUnknownChannel,   // no channel of that name (SELECT without machine switch: nor a number)
    kUnknownNc,        // neither an NC of a channel nor a connected NC
    kNcNameTooLong,    // a written-out NC name longer than 31 characters
    kNoConnectedNc,    // "*" and the ConnectionList is empty
    kNoChannelNumber,  // a SELECT channel that comes to number 0
    kNotAChannel,      // a SELECT argument of another form than CH=
};

// The name the form looks up (set, channel or NC) is nameLength characters at nameOffset of
// the argument; both 0 for forms without one.
struct ChannelArgumentView {
    ChannelForm form;
    ChannelFault fault;
    size_t nameOffset;
    size_t nameLength;
};

// The verdicts of ResolveNcTargets and ResolveSelectChannel on an argument (upper case), by the
// same rules against the tables given (table null: none published), explained; the argument
// and the tables are only read. ExplainSelectChannel fills ncName (kNcNameFieldSize) and
// channelNumber as ResolveSelectChannel would.
ChannelArgumentView ExplainNcTargets(const char* channelArgument, bool starNamesConnected,
                                     const ChannelTable* table, const ConnectionList& connections);
ChannelArgumentView ExplainSelectChannel(const char* channelArgument, const ChannelTable* table,
                                         bool machineSwitch, char* ncName, int32_t* channelNumber);

// True when the name is in the ConnectionList, compared without regard to case.
bool IsInConnectionList(const char* name);
