// Channel configuration: the channel sets, channels and connected NCs read at start-up from the
// network-names file.
#pragma once

#include <cstdint>

#include "common/field_sizes.h"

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

extern ChannelTable gChannelTable;
extern ConnectionList gConnectionList;
