// Loading of the channel configuration at start-up: the ConnectionList always, the ChannelTable
// when the channel menu is on, and one message to the user when the configuration is faulty.
#include "channels/channel_loader.h"

#include <cstring>

#include "channels/list_tokens.h"
#include "common/hash.h"
#include "common/text.h"
#include "platform/platform.h"
#include "settings/settings.h"

ChannelTable gChannelTable;
ConnectionList gConnectionList;
ChannelLoaderState gChannelLoaderState;

namespace {

constexpr const char* kMessageCaption = "ChanMenu deactivated";

// Sizes passed to the reader: the most characters taken from a value, plus the terminator.
constexpr DWORD kKeyNamesReadSize = 512;
constexpr DWORD kListReadSize = 256;
constexpr DWORD kValueReadSize = 256;
constexpr size_t kSectionNameSize = 64;  // a fixed word, a blank and a name of up to 31
constexpr size_t kMessageSize = 256;
constexpr size_t kMaxListNameLength = kNameFieldSize - 1;

// Indexed by ChannelConfigError; each takes the two message arguments in order.
const char* const kMessageFormats[] = {
    "%s%sNo Error occured!",
    "Entry 'ChanNum' not found for Channel >%s< in ChanSet >%s<",
    "Entry 'LogNCName' not found for Channel >%s< in ChanSet >%s<",
    "%sChannel-Name too long in ChanSet >%s<",
    "%sEntry 'LogChanList' not found for ChanSet >%s<",
    "%s%sChanSet-Name too long",
    "%s%sNo LogChanSetList found",
    "%s%sNo TAV-Name",
    "No NC-Description found for Channel >%s< in ChanSet >%s<",
    "%s%sNo Channels in the ChannelMenu",
    "DefaultChan >%s< or DefaultChanSet >%s< not found",
    "DefaultChan >%s< in DefaultChanSet >%s< is a gap",
    "%s%sMore than 24 ChanSets in LogChanSetList",
    "%sMore than 8 Channels in ChanSet >%s<",
    "Entry 'LogNCName' too long for Channel >%s< in ChanSet >%s<",
};
constexpr int kMessageFormatCount = sizeof kMessageFormats / sizeof kMessageFormats[0];
static_assert(kMessageFormatCount == kLogNcNameTooLong + 1, "one message format per error");

struct LoadContext {
    const char* networkNamesFile;
    const char* languageTextFile;
    char channelSection[kSectionNameSize];  // "chan " + owner
};

DWORD ReadText(const char* section, const char* key, const char* defaultValue, char* buffer,
               DWORD size, const char* file) {
    return gProfileBinding.ReadProfileString(section, key, defaultValue, buffer, size, file);
}

// Where a failure stands in the file: the entry and the one that named its section.
struct FailedAt {
    const char* section;
    const char* key;
    const char* namingSection = "";
    const char* namingKey = "";
};

void Record(ProfilePlace& place, const char* section, const char* key) {
    text::CopyBounded(place.section, section);
    text::CopyBounded(place.key, key);
}

bool Fail(ChannelConfigError error, const char* first, const char* second, const FailedAt& at) {
    ChannelLoaderState& state = gChannelLoaderState;
    state.lastError = error;
    text::CopyBounded(state.messageArguments[0], first);
    text::CopyBounded(state.messageArguments[1], second);
    Record(state.failedEntry, at.section, at.key);
    Record(state.namingEntry, at.namingSection, at.namingKey);
    return false;
}

// What a name list may hold, and what a breach is reported as.
struct ListLimits {
    int maxNames;
    ChannelConfigError tooMany;
    ChannelConfigError tooLong;  // a name longer than a name field
    const char* setName;         // the message's second argument
    FailedAt list;               // the list's own entry
};

// Loads the names of a list in order with loadOne(index, name) until one fails or a limit is
// breached; *loaded receives how many were loaded. False when the load failed.
template <typename LoadOne>
bool LoadListedNames(char* list, const ListLimits& limits, int* loaded, LoadOne loadOne) {
    ListCursor cursor = {};
    for (char* name = NextListToken(list, &cursor); name != nullptr;
         name = NextListToken(list, &cursor)) {
        if (*loaded == limits.maxNames)
            return Fail(limits.tooMany, "", limits.setName, limits.list);
        if (strlen(name) > kMaxListNameLength)
            return Fail(limits.tooLong, "", limits.setName, limits.list);
        if (!loadOne(*loaded, static_cast<const char*>(name)))
            return false;
        ++*loaded;
    }
    return true;
}

// A display text is only shown, so a long one is cut to the field.
void ReadDisplayText(const LoadContext& context, const char* name, char (&field)[kNameFieldSize]) {
    char value[kValueReadSize] = {};
    ReadText(name, "TEXT", "", value, sizeof value, context.languageTextFile);
    text::CopyBounded(field, value[0] != '\0' ? value : name);
}

void NoteDefaults(int setIndex, int channelIndex) {
    ChannelLoaderState& state = gChannelLoaderState;
    if (state.defaultSetIndex == -1) {
        if (state.defaultSetName[0] == '\0')
            state.defaultSetIndex = 0;
        else if (strcmp(gChannelTable.sets[setIndex].name, state.defaultSetName) == 0)
            state.defaultSetIndex = setIndex;
    }
    if (state.defaultChannelIndex != -1 || setIndex != state.defaultSetIndex)
        return;
    const char* channelName = gChannelTable.sets[setIndex].channels[channelIndex].name;
    if (state.defaultChannelName[0] == '\0' || strcmp(channelName, state.defaultChannelName) == 0)
        state.defaultChannelIndex = channelIndex;
}

// The NCs that the channels loaded so far are on, each with the first channel on it: an NC's
// display text and address entry are the same for every channel on it, so each is read once a
// load and not once a channel (the largest configuration's 192 channels are on 21 NCs).
class KnownNcs {
  public:
    // The first channel loaded on this NC (names equal byte for byte), or null.
    const ChannelEntry* Find(const char* ncName) const {
        for (size_t slot = SlotOf(ncName); slots_[slot] != nullptr; slot = (slot + 1) % kSlots) {
            if (strcmp(slots_[slot]->ncName, ncName) == 0)
                return slots_[slot];
        }
        return nullptr;
    }
    // Notes a channel whose NC Find does not know yet.
    void Add(const ChannelEntry& channel) {
        size_t slot = SlotOf(channel.ncName);
        while (slots_[slot] != nullptr)
            slot = (slot + 1) % kSlots;
        slots_[slot] = &channel;
    }

  private:
    // More slots than a table has channels, so a free one always ends a search.
    static constexpr size_t kSlots = 256;
    static_assert(kSlots > kMaxChannelSets * kMaxChannelsPerSet, "a free slot is always left");

    static size_t SlotOf(const char* ncName) {
        return text::HashUnits(ncName, strlen(ncName)) % kSlots;
    }

    const ChannelEntry* slots_[kSlots] = {};
};

bool LoadChannelDetails(const LoadContext& context, KnownNcs& knownNcs, int setIndex,
                        int channelIndex) {
    const char* setName = gChannelTable.sets[setIndex].name;
    ChannelEntry& channel = gChannelTable.sets[setIndex].channels[channelIndex];
    const char* file = context.networkNamesFile;

    char ncName[kValueReadSize] = {};
    ReadText(channel.name, "LogNCName", "", ncName, sizeof ncName, file);
    const FailedAt ncNameEntry{channel.name, "LogNCName", setName, "LogChanList"};
    if (ncName[0] == '\0')
        return Fail(kLogNcNameMissing, channel.name, setName, ncNameEntry);
    if (!text::FitsField(ncName, kNameFieldSize))
        return Fail(kLogNcNameTooLong, channel.name, setName, ncNameEntry);
    text::CopyBounded(channel.ncName, ncName);
    if (const ChannelEntry* onSameNc = knownNcs.Find(channel.ncName)) {
        text::CopyBounded(channel.ncText, onSameNc->ncText);
    } else {
        ReadDisplayText(context, channel.ncName, channel.ncText);
        char paramSection[kSectionNameSize];
        text::JoinBounded(paramSection, "param ", channel.ncName);
        char address[kValueReadSize] = {};
        ReadText(paramSection, "nck_address", "", address, sizeof address, file);
        if (address[0] == '\0') {
            return Fail(kNckAddressMissing, channel.name, setName,
                        {paramSection, "nck_address", channel.name, "LogNCName"});
        }
        knownNcs.Add(channel);
    }

    int32_t number =
        static_cast<int32_t>(gProfileBinding.ReadProfileInt(channel.name, "ChanNum", -1, file));
    if (number == -1)
        return Fail(kChanNumMissing, channel.name, setName,
                    {channel.name, "ChanNum", setName, "LogChanList"});
    channel.chanNum = static_cast<uint8_t>(number & 0xFF);

    char gap[kValueReadSize] = {};
    ReadText(channel.name, "IsAGap", "False", gap, sizeof gap, file);
    channel.isAGap = text::EqualsIgnoreCase(gap, "TRUE") ? 1 : 0;

    NoteDefaults(setIndex, channelIndex);
    return true;
}

bool LoadChannelsOfSet(const LoadContext& context, KnownNcs& knownNcs, int setIndex) {
    ChannelSet& set = gChannelTable.sets[setIndex];
    char list[kListReadSize] = {};
    ReadText(set.name, "LogChanList", "", list, sizeof list, context.networkNamesFile);
    if (list[0] == '\0') {
        return Fail(kLogChanListMissing, "", set.name,
                    {set.name, "LogChanList", context.channelSection, "LogChanSetList"});
    }

    int loaded = 0;
    bool ok = LoadListedNames(list,
                              {kMaxChannelsPerSet,
                               kTooManyChannels,
                               kChannelNameTooLong,
                               set.name,
                               {set.name, "LogChanList", context.channelSection, "LogChanSetList"}},
                              &loaded, [&](int index, const char* name) {
                                  ChannelEntry& channel = set.channels[index];
                                  text::CopyBounded(channel.name, name);
                                  ReadDisplayText(context, channel.name, channel.text);
                                  if (!LoadChannelDetails(context, knownNcs, setIndex, index))
                                      return false;
                                  if (channel.isAGap == 0)
                                      ++gChannelLoaderState.usableChannelCount;
                                  return true;
                              });
    set.channelCount = static_cast<uint8_t>(loaded);
    return ok;
}

bool LoadChannelSets(const LoadContext& context) {
    ChannelLoaderState& state = gChannelLoaderState;
    const char* file = context.networkNamesFile;
    ReadText(context.channelSection, "DEFAULT_logChanSet", "", state.defaultSetName,
             sizeof state.defaultSetName, file);
    ReadText(context.channelSection, "DEFAULT_logChan", "", state.defaultChannelName,
             sizeof state.defaultChannelName, file);

    char list[kListReadSize] = {};
    ReadText(context.channelSection, "LogChanSetList", "", list, sizeof list, file);
    const FailedAt listEntry{context.channelSection, "LogChanSetList"};
    if (list[0] == '\0')
        return Fail(kLogChanSetListMissing, "", "", listEntry);

    int loaded = 0;
    KnownNcs knownNcs;
    bool ok = LoadListedNames(
        list, {kMaxChannelSets, kTooManyChannelSets, kChanSetNameTooLong, "", listEntry}, &loaded,
        [&](int index, const char* name) {
            ChannelSet& set = gChannelTable.sets[index];
            text::CopyBounded(set.name, name);
            ReadDisplayText(context, set.name, set.text);
            return LoadChannelsOfSet(context, knownNcs, index);
        });
    gChannelTable.setCount = static_cast<uint8_t>(loaded);
    return ok;
}

// Keys are taken in file order; a value is read only for a "conn_" key, in any letter case.
void LoadConnectionList(const LoadContext& context, const char* owner) {
    char section[kSectionNameSize];
    text::JoinBounded(section, "conn ", owner);
    char keyNames[kKeyNamesReadSize] = {};
    ReadText(section, nullptr, "", keyNames, sizeof keyNames, context.networkNamesFile);
    keyNames[sizeof keyNames - 1] = '\0';

    const char* end = keyNames + sizeof keyNames - 1;
    for (const char* key = keyNames; key < end && *key != '\0'; key += strlen(key) + 1) {
        if (gConnectionList.count == kMaxConnections)
            return;
        if (!text::PrefixEqualsIgnoreCase(key, "conn_", 5))
            continue;
        char* slot = gConnectionList.names[gConnectionList.count];
        ReadText(section, key, "", slot, kNcNameFieldSize, context.networkNamesFile);
        if (slot[0] != '\0')
            ++gConnectionList.count;
    }
}

bool MenuSwitchedOn(const LoadContext& context) {
    char* value = gChannelLoaderState.menuSwitch;
    DWORD length = ReadText(context.channelSection, "ShowChanMenu", "False", value,
                            sizeof gChannelLoaderState.menuSwitch, context.networkNamesFile);
    bool on = length != 0 && text::EqualsIgnoreCase(value, "true");
    gChannelLoaderState.menuSwitchedOn = on ? 1 : 0;
    return on;
}

int32_t ReportFailure() {
    const ChannelLoaderState& state = gChannelLoaderState;
    int error = static_cast<int>(state.lastError);
    const char* format =
        (error > 0 && error < kMessageFormatCount) ? kMessageFormats[error] : kMessageFormats[0];
    char message[kMessageSize];
    text::FormatBounded(message, sizeof message, format, state.messageArguments[0],
                        state.messageArguments[1]);
    platform::ShowMessageBox(kMessageCaption, message);
    return 0;
}

void ResetConfiguration() {
    gChannelTable = ChannelTable{};
    gConnectionList = ConnectionList{};
    gChannelLoaderState = ChannelLoaderState{};
    gChannelLoaderState.defaultSetIndex = -1;
    gChannelLoaderState.defaultChannelIndex = -1;
}

// Every step up to the menu switch and the sets; false with lastError set after an error.
bool LoadConfiguration(LoadContext& context, bool* menuOn) {
    char* owner = gChannelLoaderState.owner;
    ReadText("own", "owner", "", owner, sizeof gChannelLoaderState.owner, context.networkNamesFile);
    if (owner[0] == '\0')
        return Fail(kOwnerMissing, "", "", {"own", "owner"});

    LoadConnectionList(context, owner);

    text::JoinBounded(context.channelSection, "chan ", owner);
    *menuOn = MenuSwitchedOn(context);
    if (!*menuOn)
        return true;

    if (!LoadChannelSets(context))
        return false;
    const ChannelLoaderState& state = gChannelLoaderState;
    const char* section = context.channelSection;
    if (state.usableChannelCount == 0)
        return Fail(kNoUsableChannels, "", "", {section, "LogChanSetList"});
    // The set when no set matched, else the channel.
    if (state.defaultSetIndex == -1) {
        return Fail(kDefaultNotFound, state.defaultChannelName, state.defaultSetName,
                    {section, "DEFAULT_logChanSet"});
    }
    if (state.defaultChannelIndex == -1) {
        return Fail(kDefaultNotFound, state.defaultChannelName, state.defaultSetName,
                    {section, "DEFAULT_logChan"});
    }
    const ChannelEntry& defaultChannel =
        gChannelTable.sets[state.defaultSetIndex].channels[state.defaultChannelIndex];
    if (defaultChannel.isAGap != 0) {
        return Fail(kDefaultIsAGap, state.defaultChannelName, state.defaultSetName,
                    {defaultChannel.name, "IsAGap", section, "DEFAULT_logChan"});
    }
    return true;
}

}  // namespace

int32_t LoadChannelTable(const char* networkNamesFile, const char* languageTextFile,
                         ChannelTable** table) {
    // A second load in the same process must not see the first one's configuration.
    ResetConfiguration();
    if (table != nullptr)
        *table = nullptr;

    LoadContext context = {networkNamesFile, languageTextFile, {}};
    bool menuOn = false;
    bool loaded = LoadConfiguration(context, &menuOn);
    gChannelTable.menuActive = (loaded && menuOn) ? 1 : 0;
    if (!loaded)
        return ReportFailure();
    if (menuOn && table != nullptr)
        *table = &gChannelTable;
    return 1;
}
