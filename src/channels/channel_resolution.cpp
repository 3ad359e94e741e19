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

// A channel argument is a token of a job line: at most 499 characters.
constexpr size_t kChannelArgumentCopySize = 500;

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

bool InList(const ConnectionList& connections, const char* name) {
    for (int i = 0; i < connections.count; ++i) {
        if (text::EqualsIgnoreCase(connections.names[i], name))
            return true;
    }
    return false;
}

ChannelFault Found(ChannelArgumentView* view, ChannelForm form, const char* argument,
                   const char* name, size_t nameLength) {
    view->form = form;
    view->nameOffset = static_cast<size_t>(name - argument);
    view->nameLength = nameLength;
    return ChannelFault::kNone;
}

ChannelFault TargetSetNcs(const ChannelTable* table, const char* setName, NcTargetList* targets) {
    if (table == nullptr)
        return ChannelFault::kNoChannelMenu;
    const ChannelSet* set = FindSet(*table, setName);
    if (set == nullptr)
        return ChannelFault::kUnknownSet;
    // Gaps count: their NC is still part of the set's machine group.
    for (int c = 0; c < set->channelCount; ++c) {
        const char* ncName = set->channels[c].ncName;
        if (!AlreadyTargeted(*targets, ncName))
            AddTarget(targets, ncName);
    }
    return set->channelCount != 0 ? ChannelFault::kNone : ChannelFault::kEmptySet;
}

ChannelFault TargetChannelNc(const ChannelTable* table, const char* channelName,
                             NcTargetList* targets) {
    if (table == nullptr)
        return ChannelFault::kNoChannelMenu;
    const ChannelEntry* channel = FindChannelByName(*table, channelName);
    if (channel == nullptr)
        return ChannelFault::kUnknownChannel;
    AddTarget(targets, channel->ncName);
    return ChannelFault::kNone;
}

// A name taken as written must fit its entry whole: a cut name would address another NC.
ChannelFault TargetNamedNc(const ChannelTable* table, const ConnectionList& connections,
                           char* value, NcTargetList* targets) {
    char* comma = strchr(value, ',');
    if (comma != nullptr)
        *comma = '\0';
    if (table != nullptr) {
        const ChannelEntry* channel = FindChannelByNc(*table, value);
        if (channel != nullptr) {
            AddTarget(targets, channel->ncName);
            return ChannelFault::kNone;
        }
        if (!InList(connections, value))
            return ChannelFault::kUnknownNc;
    }
    if (!text::FitsField(value, kNcNameFieldSize))
        return ChannelFault::kNcNameTooLong;
    AddTarget(targets, value);
    return ChannelFault::kNone;
}

ChannelFault TargetConnectedNcs(const ConnectionList& connections, NcTargetList* targets) {
    for (int i = 0; i < connections.count; ++i)
        AddTarget(targets, connections.names[i]);
    return connections.count != 0 ? ChannelFault::kNone : ChannelFault::kNoConnectedNc;
}

// ResolveNcTargets against the tables given; the view says what the argument was taken for.
int16_t ResolveTargets(char* channelArgument, bool starNamesConnected, const ChannelTable* table,
                       const ConnectionList& connections, NcTargetList* targets,
                       ChannelArgumentView* view) {
    *targets = NcTargetList{};
    *view = ChannelArgumentView{ChannelForm::kAbsent, ChannelFault::kNone, 0, 0};

    char* value = nullptr;
    if (channelArgument[0] != '\0') {
        char* equals = strchr(channelArgument, '=');
        if (equals != nullptr) {
            value = equals + 1;
        } else if (channelArgument[0] != '*' || !starNamesConnected) {
            view->form = ChannelForm::kNoEquals;
            view->fault =
                channelArgument[0] == '*' ? ChannelFault::kStarOnlyOnCopy : ChannelFault::kNotAForm;
            return JOB_BAD_CHANNEL;
        }
    }

    if (Contains(channelArgument, "CG=")) {
        Found(view, ChannelForm::kSet, channelArgument, value, strlen(value));
        view->fault = TargetSetNcs(table, value, targets);
    } else if (Contains(channelArgument, "CH=")) {
        Found(view, ChannelForm::kChannel, channelArgument, value, strlen(value));
        view->fault = TargetChannelNc(table, value, targets);
    } else if (Contains(channelArgument, "NC=")) {
        Found(view, ChannelForm::kNc, channelArgument, value, strcspn(value, ","));
        view->fault = TargetNamedNc(table, connections, value, targets);
    } else if (channelArgument[0] == '*') {
        view->form = ChannelForm::kAllConnected;
        view->fault = TargetConnectedNcs(connections, targets);
    } else if (channelArgument[0] == '\0') {
        AddTarget(targets, "");
    } else {
        view->form = ChannelForm::kUnknownKey;
        view->fault = ChannelFault::kNotAForm;
    }
    return targets->count != 0 ? JOB_DONE : JOB_BAD_CHANNEL;
}

// Why a SELECT channel came to nothing: a channel name the table lacks, or one of number 0.
ChannelFault ChannelNumberFault(const ChannelTable* table, const ChannelEntry* channel,
                                bool written) {
    if (written || channel != nullptr)
        return ChannelFault::kNoChannelNumber;
    return table == nullptr ? ChannelFault::kNoChannelMenu : ChannelFault::kUnknownChannel;
}

// ResolveSelectChannel against the table given.
int16_t ResolveSelect(const char* channelArgument, const ChannelTable* table, bool machineSwitch,
                      char* ncName, int32_t* channelNumber, ChannelArgumentView* view) {
    *view = ChannelArgumentView{ChannelForm::kAbsent, ChannelFault::kNone, 0, 0};
    const char* value = "";
    if (channelArgument[0] == '\0') {
        *channelNumber = 1;
    } else {
        const char* equals = strchr(channelArgument, '=');
        if (equals == nullptr) {
            view->form = ChannelForm::kNoEquals;
            view->fault = ChannelFault::kNotAForm;
            return JOB_BAD_CHANNEL;
        }
        value = equals + 1;
    }
    if (!Contains(channelArgument, "CH=")) {
        if (*channelNumber != 0)
            return JOB_DONE;
        view->form = Contains(channelArgument, "CG=")   ? ChannelForm::kSet
                     : Contains(channelArgument, "NC=") ? ChannelForm::kNc
                                                        : ChannelForm::kUnknownKey;
        view->fault = ChannelFault::kNotAChannel;
        return JOB_BAD_CHANNEL;
    }

    const char* comma = strchr(value, ',');
    const ChannelEntry* channel = nullptr;
    if (comma != nullptr) {
        size_t nameLength = static_cast<size_t>(comma - value);
        Found(view, ChannelForm::kNcChannel, channelArgument, value, nameLength);
        if (nameLength >= kNcNameFieldSize) {
            view->fault = ChannelFault::kNcNameTooLong;
            return JOB_BAD_CHANNEL;  // refused whole: a cut name would address another NC
        }
        memcpy(ncName, value, nameLength);
        ncName[nameLength] = '\0';
        *channelNumber = text::ParseLeadingDecimal(comma + 1);
    } else {
        Found(view, ChannelForm::kChannel, channelArgument, value, strlen(value));
        if (table != nullptr)
            channel = FindChannelByName(*table, value);
        if (channel != nullptr) {
            text::CopyBounded(ncName, kNcNameFieldSize, channel->ncName);
            *channelNumber = channel->chanNum;
        }
    }

    if (*channelNumber != 0)
        return JOB_DONE;
    if (!machineSwitch) {
        *channelNumber = text::ParseLeadingDecimal(value);
        if (*channelNumber != 0)
            return JOB_DONE;
    }
    view->fault = ChannelNumberFault(table, channel, comma != nullptr);
    return JOB_BAD_CHANNEL;
}

}  // namespace

int16_t ResolveNcTargets(char* channelArgument, bool starNamesConnected, NcTargetList* targets,
                         int16_t* count) {
    ChannelArgumentView view;
    int16_t result = ResolveTargets(channelArgument, starNamesConnected, PublishedTable(),
                                    gConnectionList, targets, &view);
    *count = targets->count;
    return result;
}

int16_t ResolveSelectChannel(const char* channelArgument, char* ncName, int32_t* channelNumber) {
    ChannelArgumentView view;
    return ResolveSelect(channelArgument, PublishedTable(), MachineSwitchOn(), ncName,
                         channelNumber, &view);
}

ChannelArgumentView ExplainNcTargets(const char* channelArgument, bool starNamesConnected,
                                     const ChannelTable* table, const ConnectionList& connections) {
    // The NC form cuts its argument: the explanation works on a copy.
    char argument[kChannelArgumentCopySize];
    text::CopyBounded(argument, channelArgument);
    NcTargetList targets;
    ChannelArgumentView view;
    ResolveTargets(argument, starNamesConnected, table, connections, &targets, &view);
    return view;
}

ChannelArgumentView ExplainSelectChannel(const char* channelArgument, const ChannelTable* table,
                                         bool machineSwitch, char* ncName, int32_t* channelNumber) {
    ncName[0] = '\0';
    *channelNumber = 0;
    ChannelArgumentView view;
    ResolveSelect(channelArgument, table, machineSwitch, ncName, channelNumber, &view);
    return view;
}

bool IsInConnectionList(const char* name) {
    return InList(gConnectionList, name);
}
