// Resolution of job-line channel arguments (CG=, CH=, NC=, "*" or nothing) into NC names from
// the ChannelTable and the ConnectionList.
#include "channels/channel_resolution.h"

#include <cstring>

#include "channels/channel_types.h"
#include "common/text.h"
#include "joblist.h"
#include "settings/settings.h"

namespace {

const ChannelTable* PublishedTable() {
    return gModuleSettings.ChannelTablePointer;
}

bool Contains(const char* text, const char* marker) {
    return strstr(text, marker) != nullptr;
}

bool AlreadyTargeted(const NcTargetList& targets, const char* ncName) {
    for (int i = 0; i < targets.count; ++i) {
        if (text::EqualsIgnoreCase(targets.entries[i], ncName))
            return true;
    }
    return false;
}

// The last set in table order that holds a matching channel decides; all appearances of one
// channel carry the same NC, so the order matters only for a table that breaks that rule. The
// field is the channel's name or its NC's name.
const ChannelEntry* FindChannel(const ChannelTable& table,
                                char (ChannelEntry::*field)[kNameFieldSize], const char* wanted) {
    const ChannelEntry* found = nullptr;
    for (int s = 0; s < table.setCount; ++s) {
        const ChannelSet& set = table.sets[s];
        for (int c = 0; c < set.channelCount; ++c) {
            if (text::EqualsIgnoreCase(set.channels[c].*field, wanted)) {
                found = &set.channels[c];
                break;
            }
        }
    }
    return found;
}

const ChannelEntry* FindChannelByName(const ChannelTable& table, const char* name) {
    return FindChannel(table, &ChannelEntry::name, name);
}

const ChannelEntry* FindChannelByNc(const ChannelTable& table, const char* ncName) {
    return FindChannel(table, &ChannelEntry::ncName, ncName);
}

const ChannelSet* FindSet(const ChannelTable& table, const char* name) {
    for (int s = 0; s < table.setCount; ++s) {
        if (text::EqualsIgnoreCase(table.sets[s].name, name))
            return &table.sets[s];
    }
    return nullptr;
}

void AddTarget(NcTargetList* targets, const char* ncName) {
    text::CopyBounded(targets->entries[targets->count], ncName);
    ++targets->count;
}

void TargetSetNcs(const char* setName, NcTargetList* targets) {
    const ChannelTable* table = PublishedTable();
    if (table == nullptr)
        return;
    const ChannelSet* set = FindSet(*table, setName);
    if (set == nullptr)
        return;
    // Gaps count: their NC is still part of the set's machine group.
    for (int c = 0; c < set->channelCount; ++c) {
        const char* ncName = set->channels[c].ncName;
        if (!AlreadyTargeted(*targets, ncName))
            AddTarget(targets, ncName);
    }
}

void TargetChannelNc(const char* channelName, NcTargetList* targets) {
    const ChannelTable* table = PublishedTable();
    if (table == nullptr)
        return;
    const ChannelEntry* channel = FindChannelByName(*table, channelName);
    if (channel != nullptr)
        AddTarget(targets, channel->ncName);
}

// A name taken as written must fit its entry whole: a cut name would address another NC.
void TargetNamedNc(char* value, NcTargetList* targets) {
    char* comma = strchr(value, ',');
    if (comma != nullptr)
        *comma = '\0';
    const ChannelTable* table = PublishedTable();
    if (table != nullptr) {
        const ChannelEntry* channel = FindChannelByNc(*table, value);
        if (channel != nullptr) {
            AddTarget(targets, channel->ncName);
            return;
        }
        if (!IsInConnectionList(value))
            return;
    }
    if (text::FitsField(value, kNcNameFieldSize))
        AddTarget(targets, value);
}

void TargetConnectedNcs(NcTargetList* targets) {
    for (int i = 0; i < gConnectionList.count; ++i)
        AddTarget(targets, gConnectionList.names[i]);
}

}  // namespace

int16_t ResolveNcTargets(char* channelArgument, bool starNamesConnected, NcTargetList* targets,
                         int16_t* count) {
    *targets = NcTargetList{};
    *count = 0;

    char* value = nullptr;
    if (channelArgument[0] != '\0') {
        char* equals = strchr(channelArgument, '=');
        if (equals != nullptr)
            value = equals + 1;
        else if (channelArgument[0] != '*' || !starNamesConnected)
            return JOB_BAD_CHANNEL;
    }

    if (Contains(channelArgument, "CG="))
        TargetSetNcs(value, targets);
    else if (Contains(channelArgument, "CH="))
        TargetChannelNc(value, targets);
    else if (Contains(channelArgument, "NC="))
        TargetNamedNc(value, targets);
    else if (channelArgument[0] == '*')
        TargetConnectedNcs(targets);
    else if (channelArgument[0] == '\0')
        AddTarget(targets, "");

    *count = targets->count;
    return targets->count != 0 ? JOB_DONE : JOB_BAD_CHANNEL;
}

int16_t ResolveSelectChannel(const char* channelArgument, char* ncName, int32_t* channelNumber) {
    const char* value = "";
    if (channelArgument[0] == '\0') {
        *channelNumber = 1;
    } else {
        const char* equals = strchr(channelArgument, '=');
        if (equals == nullptr)
            return JOB_BAD_CHANNEL;
        value = equals + 1;
    }
    if (!Contains(channelArgument, "CH="))
        return *channelNumber != 0 ? JOB_DONE : JOB_BAD_CHANNEL;

    const char* comma = strchr(value, ',');
    if (comma != nullptr) {
        size_t nameLength = static_cast<size_t>(comma - value);
        if (nameLength >= kNcNameFieldSize)
            return JOB_BAD_CHANNEL;  // refused whole: a cut name would address another NC
        memcpy(ncName, value, nameLength);
        ncName[nameLength] = '\0';
        *channelNumber = text::ParseLeadingDecimal(comma + 1);
    } else if (PublishedTable() != nullptr) {
        const ChannelEntry* channel = FindChannelByName(*PublishedTable(), value);
        if (channel != nullptr) {
            text::CopyBounded(ncName, kNcNameFieldSize, channel->ncName);
            *channelNumber = channel->chanNum;
        }
    }

    if (MachineSwitchOn())
        return *channelNumber != 0 ? JOB_DONE : JOB_BAD_CHANNEL;
    if (*channelNumber != 0)
        return JOB_DONE;
    *channelNumber = text::ParseLeadingDecimal(value);
    return *channelNumber != 0 ? JOB_DONE : JOB_BAD_CHANNEL;
}

bool IsInConnectionList(const char* name) {
    for (int i = 0; i < gConnectionList.count; ++i) {
        if (text::EqualsIgnoreCase(gConnectionList.names[i], name))
            return true;
    }
    return false;
}
