// Resolution of job-line channel arguments (CG=, CH=, NC=, "*" or nothing) into NC names from
// the ChannelTable and the ConnectionList.
#include "channels/channel_resolution.h"

#include <cstring>

#include "channels/channel_types.h"
#include "common/text.h"
#include "joblist.h"
#include "settings/settings.h"

namespace {

// Null while no table is published, so callers check the result before they look anything up.
const ChannelTable* PublishedTable() {
    return gModuleSettings.ChannelTablePointer;
}

// A channel argument is a token of a job line: at most 499 characters.
constexpr size_t kChannelArgumentCopySize = 500;

// Finds the marker anywhere in the text and compares case exactly, which is why arguments must
// arrive in upper case.
bool Contains(const char* text, const char* marker) {
    return strstr(text, marker) != nullptr;
}

// Keeps an NC from being addressed twice when several channels of one set run on it. The scan
// stops at count, so entries beyond it are never read.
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
                // Not returned at once: a match in a later set overwrites this one. The break
                // leaves just the inner loop, so within a set the first match counts, and across
                // sets the last.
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

// Callers want the matching entry for its ncName, which carries the table's spelling of an NC name
// that was typed in another case.
const ChannelEntry* FindChannelByNc(const ChannelTable& table, const char* ncName) {
    return FindChannel(table, &ChannelEntry::ncName, ncName);
}

// Here the first set of the name wins, unlike the channel search, where the last matching set
// decides. Null when no set has the name.
const ChannelSet* FindSet(const ChannelTable& table, const char* name) {
    for (int s = 0; s < table.setCount; ++s) {
        if (text::EqualsIgnoreCase(table.sets[s].name, name))
            return &table.sets[s];
    }
    return nullptr;
}

// Appends at index count and then advances it, so the filled entries are those below count. The
// caller must have room left for one more entry, and must have checked the length of a name that
// may not be cut.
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

// The rules below are written once and compiled twice, by the context they run in: the
// library's resolution reads the module's tables and records nothing, so it compiles as if the
// explanation did not exist; the explanation reads the tables it is given and records the form,
// the name and the fault.
struct LibraryContext {
    // The templates call these members through a context object, so static members here and
    // ordinary ones in ExplainContext serve alike. A member the templates use must exist in both
    // structs, or one of the two instantiations fails to compile.
    static const ChannelTable* Table() { return PublishedTable(); }
    static const ConnectionList& Connections() { return gConnectionList; }
    static bool MachineSwitch() { return MachineSwitchOn(); }
    void Form(ChannelForm, const char*, const char*, size_t) {}
    void Fault(ChannelFault) {}
    void NumberFault(const char*, bool) {}
};

// Borrows the table and the list, which must outlive it. The table may be null, meaning none
// published; connections is dereferenced and may not be. The view starts as an absent argument
// without fault, which is what remains when an empty argument resolves.
struct ExplainContext {
    const ChannelTable* table;
    const ConnectionList* connections;
    bool machineSwitch;
    ChannelArgumentView view{ChannelForm::kAbsent, ChannelFault::kNone, 0, 0};

    const ChannelTable* Table() const { return table; }
    const ConnectionList& Connections() const { return *connections; }
    bool MachineSwitch() const { return machineSwitch; }
    void Form(ChannelForm form, const char* argument, const char* name, size_t nameLength) {
        // LOAD and COPY look "CH=NC,NUMBER" up as a channel name; it is told apart for messages.
        if (form == ChannelForm::kChannel && memchr(name, ',', nameLength) != nullptr)
            form = ChannelForm::kNcChannel;
        view.form = form;
        // The name must point into the argument itself, because the offset is their distance: for
        // "CH=AB" the name starts at offset 3 and has length 2. Forms without a name pass null and
        // get 0.
        view.nameOffset = name != nullptr ? static_cast<size_t>(name - argument) : 0;
        view.nameLength = nameLength;
    }
    void Fault(ChannelFault fault) { view.fault = fault; }
    // Why a SELECT channel came to nothing: a channel of number 0 (written out or in the table),
    // or a name the table lacks.
    void NumberFault(const char* value, bool written) {
        // With a table, a bare name is looked up once more, since the number alone cannot tell the
        // cases apart: an entry found here exists but has no usable number, while a missing one is
        // an unknown channel.
        if (written || (table != nullptr && FindChannelByName(*table, value) != nullptr))
            view.fault = ChannelFault::kNoChannelNumber;
        else
            view.fault =
                table == nullptr ? ChannelFault::kNoChannelMenu : ChannelFault::kUnknownChannel;
    }
};

// Addresses the distinct NCs of a set in channel order. On a fault it leaves targets empty, and
// ResolveTargets turns that into JOB_BAD_CHANNEL.
template <typename Context>
void TargetSetNcs(Context& context, const char* setName, NcTargetList* targets) {
    const ChannelTable* table = context.Table();
    if (table == nullptr)
        return context.Fault(ChannelFault::kNoChannelMenu);
    const ChannelSet* set = FindSet(*table, setName);
    if (set == nullptr)
        return context.Fault(ChannelFault::kUnknownSet);
    // Gaps count: their NC is still part of the set's machine group.
    for (int c = 0; c < set->channelCount; ++c) {
        const char* ncName = set->channels[c].ncName;
        // Channels on NC1, NC1 and NC2 give two targets, NC1 and NC2.
        if (!AlreadyTargeted(*targets, ncName))
            AddTarget(targets, ncName);
    }
    // An empty set is the one way to get here without a target: targets starts empty, so the first
    // channel's NC is always added.
    if (set->channelCount == 0)
        context.Fault(ChannelFault::kEmptySet);
}

template <typename Context>
void TargetChannelNc(Context& context, const char* channelName, NcTargetList* targets) {
    const ChannelTable* table = context.Table();
    if (table == nullptr)
        return context.Fault(ChannelFault::kNoChannelMenu);
    // The whole text after the "=" is the name, comma included: "CH=NC1,2" looks for a channel
    // called "NC1,2".
    const ChannelEntry* channel = FindChannelByName(*table, channelName);
    if (channel == nullptr)
        return context.Fault(ChannelFault::kUnknownChannel);
    AddTarget(targets, channel->ncName);
}

// A name taken as written must fit its entry whole: a cut name would address another NC.
template <typename Context>
void TargetNamedNc(Context& context, char* value, NcTargetList* targets) {
    // value points into the argument, so the cut also shows there: "NC=NC1,5" becomes "NC=NC1".
    char* comma = strchr(value, ',');
    if (comma != nullptr)
        *comma = '\0';
    const ChannelTable* table = context.Table();
    // With a table, the name must belong to a channel or to a connected NC. Without one there is
    // nothing to check it against, and the length alone decides.
    if (table != nullptr) {
        const ChannelEntry* channel = FindChannelByNc(*table, value);
        if (channel != nullptr) {
            AddTarget(targets, channel->ncName);
            return;
        }
        if (!InList(context.Connections(), value))
            return context.Fault(ChannelFault::kUnknownNc);
    }
    if (text::FitsField(value, kNcNameFieldSize))
        AddTarget(targets, value);
    else
        context.Fault(ChannelFault::kNcNameTooLong);
}

// Takes the connected names in list order, without looking for duplicates.
template <typename Context>
void TargetConnectedNcs(Context& context, NcTargetList* targets) {
    const ConnectionList& connections = context.Connections();
    for (int i = 0; i < connections.count; ++i)
        AddTarget(targets, connections.names[i]);
    if (connections.count == 0)
        context.Fault(ChannelFault::kNoConnectedNc);
}

// Splits off the value, picks the form by its key and lets one helper fill targets. The helpers
// return no status: success is read from the count at the end, so a helper that fails must add
// nothing.
template <typename Context>
int16_t ResolveTargets(Context& context, char* channelArgument, bool starNamesConnected,
                       NcTargetList* targets) {
    *targets = NcTargetList{};

    // Stays null for an empty argument and for a "*" without "=". The branches below that use it
    // are reached just when a key was found, and the keys contain a "=", so value is set there.
    char* value = nullptr;
    if (channelArgument[0] != '\0') {
        char* equals = strchr(channelArgument, '=');
        if (equals != nullptr) {
            value = equals + 1;
        } else if (channelArgument[0] != '*' || !starNamesConnected) {
            context.Form(ChannelForm::kNoEquals, channelArgument, nullptr, 0);
            context.Fault(channelArgument[0] == '*' ? ChannelFault::kStarOnlyOnCopy
                                                    : ChannelFault::kNotAForm);
            return JOB_BAD_CHANNEL;
        }
    }

    // The order of the tests decides when an argument holds several keys: CG= goes before CH=, and
    // CH= before NC=.
    if (Contains(channelArgument, kSetKey)) {
        context.Form(ChannelForm::kSet, channelArgument, value, strlen(value));
        TargetSetNcs(context, value, targets);
    } else if (Contains(channelArgument, kChannelKey)) {
        context.Form(ChannelForm::kChannel, channelArgument, value, strlen(value));
        TargetChannelNc(context, value, targets);
    } else if (Contains(channelArgument, kNcKey)) {
        // The length ends at the comma, matching the name that TargetNamedNc looks up after its
        // cut.
        context.Form(ChannelForm::kNc, channelArgument, value, strcspn(value, ","));
        TargetNamedNc(context, value, targets);
    } else if (channelArgument[0] == '*') {
        context.Form(ChannelForm::kAllConnected, channelArgument, nullptr, 0);
        TargetConnectedNcs(context, targets);
    } else if (channelArgument[0] == '\0') {
        // No argument still yields one target, with an empty name, so the count is 1 and the
        // result JOB_DONE. No form is recorded, which leaves the view at kAbsent.
        AddTarget(targets, "");
    } else {
        context.Form(ChannelForm::kUnknownKey, channelArgument, nullptr, 0);
        context.Fault(ChannelFault::kNotAForm);
    }
    return targets->count != 0 ? JOB_DONE : JOB_BAD_CHANNEL;
}

// Relies on the caller having emptied ncName and set channelNumber to 0: a number still 0 means
// "not resolved yet" in the steps below, and ncName is written only where an NC is known.
template <typename Context>
int16_t ResolveSelect(Context& context, const char* channelArgument, char* ncName,
                      int32_t* channelNumber) {
    const char* value = "";
    if (channelArgument[0] == '\0') {
        *channelNumber = 1;
    } else {
        const char* equals = strchr(channelArgument, '=');
        if (equals == nullptr) {
            context.Form(ChannelForm::kNoEquals, channelArgument, nullptr, 0);
            context.Fault(ChannelFault::kNotAForm);
            return JOB_BAD_CHANNEL;
        }
        value = equals + 1;
    }
    // An empty argument leaves here with channel 1 and an untouched ncName. For other arguments
    // without CH= the number is still the caller's 0, so they are refused.
    if (!Contains(channelArgument, kChannelKey)) {
        if (*channelNumber != 0)
            return JOB_DONE;
        context.Form(Contains(channelArgument, kSetKey)  ? ChannelForm::kSet
                     : Contains(channelArgument, kNcKey) ? ChannelForm::kNc
                                                         : ChannelForm::kUnknownKey,
                     channelArgument, nullptr, 0);
        context.Fault(ChannelFault::kNotAChannel);
        return JOB_BAD_CHANNEL;
    }

    const char* comma = strchr(value, ',');
    if (comma != nullptr) {
        // For "CH=NC1,2" the value is "NC1,2" and nameLength 3, so ncName becomes "NC1" and the
        // number is parsed from "2".
        size_t nameLength = static_cast<size_t>(comma - value);
        context.Form(ChannelForm::kNcChannel, channelArgument, value, nameLength);
        // A length equal to the field size is refused too, because the terminator needs the last
        // place.
        if (nameLength >= kNcNameFieldSize) {
            context.Fault(ChannelFault::kNcNameTooLong);
            return JOB_BAD_CHANNEL;  // refused whole: a cut name would address another NC
        }
        memcpy(ncName, value, nameLength);
        ncName[nameLength] = '\0';
        *channelNumber = text::ParseLeadingDecimal(comma + 1);
    } else {
        context.Form(ChannelForm::kChannel, channelArgument, value, strlen(value));
        // Without a table or a match, ncName and the number keep the caller's values, and the
        // steps below decide what that means.
        if (context.Table() != nullptr) {
            const ChannelEntry* channel = FindChannelByName(*context.Table(), value);
            if (channel != nullptr) {
                text::CopyBounded(ncName, kNcNameFieldSize, channel->ncName);
                *channelNumber = channel->chanNum;
            }
        }
    }

    // With the machine switch on, the number must come from the table or from behind the comma; a
    // bare "CH=3" that names no channel is refused.
    if (context.MachineSwitch()) {
        if (*channelNumber == 0)
            context.NumberFault(value, comma != nullptr);
        return *channelNumber != 0 ? JOB_DONE : JOB_BAD_CHANNEL;
    }
    // A number found above goes first, so a table channel named "3" keeps its own chanNum. If no
    // channel has that name, "CH=3" selects number 3 and ncName stays empty.
    if (*channelNumber != 0)
        return JOB_DONE;
    *channelNumber = text::ParseLeadingDecimal(value);
    if (*channelNumber == 0)
        context.NumberFault(value, comma != nullptr);
    return *channelNumber != 0 ? JOB_DONE : JOB_BAD_CHANNEL;
}

}  // namespace

// Runs the rules on the module's own table and list. The count is copied out on failure as well,
// and is then 0.
int16_t ResolveNcTargets(char* channelArgument, bool starNamesConnected, NcTargetList* targets,
                         int16_t* count) {
    LibraryContext context;
    int16_t result = ResolveTargets(context, channelArgument, starNamesConnected, targets);
    *count = targets->count;
    return result;
}

int16_t ResolveSelectChannel(const char* channelArgument, char* ncName, int32_t* channelNumber) {
    LibraryContext context;
    return ResolveSelect(context, channelArgument, ncName, channelNumber);
}

// Discards the targets and keeps the view. Its offset holds for the caller's argument too, since
// the copy starts at the same first character. The machine switch is passed as false because
// ResolveTargets does not consult it.
ChannelArgumentView ExplainNcTargets(const char* channelArgument, bool starNamesConnected,
                                     const ChannelTable* table, const ConnectionList& connections) {
    // The NC form cuts its argument: the explanation works on a copy.
    char argument[kChannelArgumentCopySize];
    text::CopyBounded(argument, channelArgument);
    NcTargetList targets;
    ExplainContext context{table, &connections, false};
    ResolveTargets(context, argument, starNamesConnected, &targets);
    return context.view;
}

ChannelArgumentView ExplainSelectChannel(const char* channelArgument, const ChannelTable* table,
                                         bool machineSwitch, char* ncName, int32_t* channelNumber) {
    // Sets the starting values ResolveSelect relies on, which callers of ResolveSelectChannel must
    // set themselves.
    ncName[0] = '\0';
    *channelNumber = 0;
    static const ConnectionList kNoConnections{};  // a SELECT line names no connected NC
    ExplainContext context{table, &kNoConnections, machineSwitch};
    ResolveSelect(context, channelArgument, ncName, channelNumber);
    return context.view;
}

bool IsInConnectionList(const char* name) {
    return InList(gConnectionList, name);
}
