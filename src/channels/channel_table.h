// Channel configuration: the channel sets, channels and connected NCs read at start-up from the
// network-names file, and the resolution of job-line channel arguments into NC names.
#pragma once

#include <cstdint>

constexpr int kNameFieldSize = 16;    // 15 characters and the terminator
constexpr int kNcNameFieldSize = 32;  // 31 characters and the terminator
constexpr int kMaxChannelSets = 24;
constexpr int kMaxChannelsPerSet = 8;
constexpr int kMaxConnections = 21;
constexpr int kMaxNcTargets = 21;

struct ChannelEntry {
    uint8_t isAGap;  // 1: a placeholder of the menu, not a usable channel
    uint8_t chanNum;
    char ncName[kNameFieldSize];
    char ncText[kNameFieldSize];
    char name[kNameFieldSize];
    char text[kNameFieldSize];
};

struct ChannelSet {
    char name[kNameFieldSize];
    char text[kNameFieldSize];
    uint8_t channelCount;
    ChannelEntry channels[kMaxChannelsPerSet];
};

struct ChannelTable {
    int32_t menuActive;
    uint8_t setCount;
    ChannelSet sets[kMaxChannelSets];
};

struct ConnectionList {
    char names[kMaxConnections][kNcNameFieldSize];
    int16_t count;
};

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

// State of the one load, beside the table.
struct ChannelLoaderState {
    int32_t defaultSetIndex;
    int32_t defaultChannelIndex;
    int32_t usableChannelCount;
    ChannelConfigError lastError;
    char messageArguments[2][64];
    char defaultSetName[64];
    char defaultChannelName[64];
};

extern ChannelTable gChannelTable;
extern ConnectionList gConnectionList;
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

// Cursor of NextListToken: the list's length (measured at the first call) and the next position.
struct ListCursor {
    uint16_t length;
    uint16_t position;
};

// Next name of a list separated by blanks, tabs, commas and semicolons; splits the list in place.
// Null when no name is left.
char* NextListToken(char* list, ListCursor* cursor);

// NC names that one LOAD, COPY or UNLOAD line addresses.
struct NcTargetList {
    char entries[kMaxNcTargets][kNcNameFieldSize];
    int16_t count;
};

// Resolves a channel argument (upper case) into NC targets; 1, or -6 when it cannot be resolved.
// The NC form cuts the caller's argument at its first comma. A name taken as written (the NC form
// without a table) that does not fit an entry gives -6 rather than a cut name for another NC.
int16_t ResolveNcTargets(char* channelArgument, int16_t commandKind, NcTargetList* targets,
                         int16_t* count);

// Resolves a SELECT channel argument into an NC name (field of kNcNameFieldSize, emptied by the
// caller) and a channel number (set to 0 by the caller); 1, or -6. A written-out NC name (before
// the comma of "CH=NC,n") longer than 31 characters gives -6 rather than a cut name.
int16_t ResolveSelectChannel(const char* channelArgument, char* ncName, int32_t* channelNumber);

// True when the name is in the ConnectionList, compared without regard to case.
bool IsInConnectionList(const char* name);
