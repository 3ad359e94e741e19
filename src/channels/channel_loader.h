// Loading of the channel configuration at start-up, and the state of the one load.
#pragma once

#include <cstdint>

#include "channels/channel_types.h"

enum ChannelConfigError : int32_t {
    kNoChannelError = 0,
    kChanNumMissing = 1,
    kLogNcNameMissing = 2,
    kChannelNameTooLong = 3,
    kLogChanListMissing = 4,
    kChanSetNameTooLong = 5,
    kLogChanSetListMissing = 6,
    kOwnerMissing = 7,
    kNckAddressMissing = 8,
    kNoUsableChannels = 9,
    kDefaultNotFound = 10,
    kDefaultIsAGap = 11,
    // Refused rather than cut or dropped, so the menu never silently differs from the file.
    kTooManyChannelSets = 12,  // more than kMaxChannelSets names in LogChanSetList
    kTooManyChannels = 13,     // more than kMaxChannelsPerSet names in a LogChanList
    kLogNcNameTooLong = 14,    // a cut NC name could address another NC
};

// Sizes passed to the reader for the owner and the menu switch: the most characters taken, plus
// the terminator.
constexpr int kOwnerReadSize = 32;
constexpr int kShowMenuReadSize = 512;

// An entry of the network-names file: the key of a section (key empty: the section itself).
struct ProfilePlace {
    char section[64];
    char key[24];
};

// State of the one load, beside the table.
struct ChannelLoaderState {
    int32_t defaultSetIndex;
    int32_t defaultChannelIndex;
    int32_t usableChannelCount;
    ChannelConfigError lastError;
    char messageArguments[2][64];
    char defaultSetName[64];
    char defaultChannelName[64];
    char owner[kOwnerReadSize];          // as read; empty when missing
    char menuSwitch[kShowMenuReadSize];  // ShowChanMenu as read; empty when not read
    int32_t menuSwitchedOn;              // what the load made of it
    // After an error: the entry whose read or check failed, and the entry that named its section
    // (the list that names a set or channel, the LogNCName that names a param section); an
    // empty section where there is none.
    ProfilePlace failedEntry;
    ProfilePlace namingEntry;
};

extern ChannelLoaderState gChannelLoaderState;

// Reads the configuration through the module's ProfileBinding. Nonzero when it was read without
// error (also with the menu switched off); 0 after an error, once the "ChanMenu deactivated"
// message has been shown. On success with the menu on, *table receives &gChannelTable; otherwise
// it is null. Starts from an empty table, list and state, so a second load sees nothing of the
// first. Our choices where the fields end: more than 24 sets, more than 8 channels in a set, or a
// LogNCName of more than 15 characters fail the load (errors 12-14) rather than being dropped
// or cut, since a cut NC name could address another NC and a dropped set or channel would leave
// the menu silently different from the file; a TEXT value is only displayed and is cut to 15.
int32_t LoadChannelTable(const char* networkNamesFile, const char* languageTextFile,
                         ChannelTable** table);
