// Fuzz target: channel-argument resolution over a fuzzed ChannelTable and ConnectionList.
// Input: a flags byte (bit 0 table published, bit 1 machine switch, bit 2 COPY line), the set
// count, per set its name and text lines, a channel count and per channel a gap byte, a number
// byte and the NC-name and name lines; then the connection count and names; then the argument.
#include <memory>

#include "channels/channel_resolution.h"
#include "channels/list_tokens.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "joblist/job_line.h"
#include "settings/settings.h"

namespace {

// Every field terminated, every count within its array, as the loader guarantees.
template <size_t N>
void FillField(char (&field)[N], fuzzing::InputReader& input) {
    text::CopyBounded(field, input.TakeLine().c_str());
}

void FillChannelTable(fuzzing::InputReader& input) {
    gChannelTable = ChannelTable{};
    gChannelTable.menuActive = 1;
    gChannelTable.setCount = input.TakeByte() % (kMaxChannelSets + 1);
    for (int s = 0; s < gChannelTable.setCount; ++s) {
        ChannelSet& set = gChannelTable.sets[s];
        FillField(set.name, input);
        FillField(set.text, input);
        set.channelCount = input.TakeByte() % (kMaxChannelsPerSet + 1);
        for (int c = 0; c < set.channelCount; ++c) {
            ChannelEntry& channel = set.channels[c];
            channel.isAGap = input.TakeByte() & 1;
            channel.chanNum = input.TakeByte();
            FillField(channel.ncName, input);
            FillField(channel.name, input);
            text::CopyBounded(channel.ncText, channel.ncName);
            text::CopyBounded(channel.text, channel.name);
        }
    }
}

void FillConnectionList(fuzzing::InputReader& input) {
    gConnectionList = ConnectionList{};
    gConnectionList.count = input.TakeByte() % (kMaxConnections + 1);
    for (int i = 0; i < gConnectionList.count; ++i)
        FillField(gConnectionList.names[i], input);
}

std::unique_ptr<char[]> ExactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

void CheckTargets(char* argument, int16_t kind) {
    std::unique_ptr<NcTargetList> targets(new NcTargetList);
    memset(targets.get(), 0x7f, sizeof *targets);
    int16_t count = -1;
    int16_t result = ResolveNcTargets(argument, kind == kCopyCommand, targets.get(), &count);
    FUZZ_CHECK(result == 1 || result == -6);
    FUZZ_CHECK(count == targets->count);
    FUZZ_CHECK(count >= 0 && count <= kMaxNcTargets);
    FUZZ_CHECK((result == 1) == (count > 0));
    for (int i = 0; i < kMaxNcTargets; ++i) {
        FUZZ_CHECK(fuzzing::IsTerminated(targets->entries[i], kNcNameFieldSize));
        if (i >= count)
            FUZZ_CHECK(targets->entries[i][0] == '\0');
    }
}

void CheckSelectChannel(const char* argument) {
    char ncName[kNcNameFieldSize + 1] = {};
    ncName[kNcNameFieldSize] = 'S';  // sentinel just past the field
    int32_t channelNumber = 0;
    int16_t result = ResolveSelectChannel(argument, ncName, &channelNumber);
    FUZZ_CHECK(result == 1 || result == -6);
    FUZZ_CHECK(ncName[kNcNameFieldSize] == 'S');
    FUZZ_CHECK(fuzzing::IsTerminated(ncName, kNcNameFieldSize));
    if (result == 1)
        FUZZ_CHECK(channelNumber != 0);
}

// The list splitter of the loader, over the same text: names are non-empty and hold no separator.
void CheckListTokens(const std::string& list) {
    std::unique_ptr<char[]> copy = ExactCopy(list.c_str());
    const char* end = copy.get() + strlen(copy.get());
    ListCursor cursor = {};
    int names = 0;
    for (char* name = NextListToken(copy.get(), &cursor); name != nullptr;
         name = NextListToken(copy.get(), &cursor)) {
        FUZZ_CHECK(name >= copy.get() && name < end);
        FUZZ_CHECK(name[0] != '\0');
        FUZZ_CHECK(strpbrk(name, " \t,;") == nullptr);
        FUZZ_CHECK(++names <= (end - copy.get() + 1) / 2);  // one character and a separator each
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader input(data, size);
    uint8_t flags = input.TakeByte();
    FillChannelTable(input);
    FillConnectionList(input);
    gModuleSettings.ChannelTablePointer = (flags & 1) != 0 ? &gChannelTable : nullptr;
    gModuleSettings.MachineSwitchMode = (flags & 2) != 0 ? 1 : 0;
    int16_t kind = (flags & 4) != 0 ? kCopyCommand : kLoadCommand;

    // The channel argument comes from a JobLine field: at most 499 characters.
    std::string argument = input.TakeRest().substr(0, kTokenFieldSize - 1);
    std::unique_ptr<char[]> forSelect = ExactCopy(argument.c_str());
    std::unique_ptr<char[]> forTargets = ExactCopy(argument.c_str());
    CheckSelectChannel(forSelect.get());
    CheckTargets(forTargets.get(), kind);
    CheckListTokens(argument);
    return 0;
}
