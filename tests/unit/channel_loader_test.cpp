// Loading of the channel configuration: name lists, every error message, the default rules, the
// connection list, the limits of the table, and reloading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../common/whole_file.h"
#include "channel_test_support.h"
#include "channels/channel_loader.h"
#include "channels/channel_resolution.h"
#include "channels/list_tokens.h"
#include "platform/posix/posix_seams.h"
#include "settings/settings.h"

namespace {

using channel_test::MessageCapture;
using channel_test::ProfileFake;
using channel_test::ScopedChannelState;
using channel_test::ScopedProfileBinding;

// Runs LoadChannelTable on configurations built in memory and compares what it leaves in the
// shared globals gChannelTable, gConnectionList, gChannelLoaderState and gModuleSettings, together
// with the messages and reads that the fakes recorded. The usual path is the base text, a few
// changes through Apply, then Load. Globals and fakes outlive a single case, so loops over load
// cases call Restart first. The tests at the top exercise NextListToken alone; those at the end
// load fixture files, once through the fake and once through the platform's reader.
constexpr const char* kNetNames = "NetNames.ini";
constexpr const char* kLanguage = "chan_gr.txt";

// Two sets on two NCs; CH2 appears in both sets.
constexpr const char* kBaseNetNames = R"(
[own]
owner=PANEL1
[conn PANEL1]
conn_1=NC1
conn_2=NC2
[chan PANEL1]
ShowChanMenu=true
DEFAULT_logChanSet=SET_A
DEFAULT_logChan=CH1
LogChanSetList=SET_A SET_B
[SET_A]
LogChanList=CH1,CH2
[SET_B]
LogChanList=CH3;CH2
[CH1]
LogNCName=NC1
ChanNum=1
[CH2]
LogNCName=NC2
ChanNum=2
[CH3]
LogNCName=NC1
ChanNum=3
[param NC1]
nck_address=10.0.0.1
[param NC2]
nck_address=10.0.0.2
)";

// Null and "" are different edits: null makes the key missing, "" leaves it present with an empty
// value. The loader can answer differently, as with ShowChanMenu, where a missing key is recorded
// as "False" and an empty one as "".
constexpr const char* kRemove = nullptr;

// One change to NetNames.ini. It holds bare pointers, so a string whose c_str() is used here must
// live until Apply has run.
struct Edit {
    const char* section;
    const char* key;
    const char* value;  // kRemove: the key is taken out
};

class ChannelLoaderTest : public ::testing::Test {
  protected:
    // The base text can be added here because the constructor body runs after all members, fake_
    // included, have been built.
    ChannelLoaderTest() : reader_(&fake_) { fake_.AddProfileText(kNetNames, kBaseNetNames); }

    // Back to the base configuration, with no reads and no messages seen.
    void Restart() {
        fake_.Clear();
        fake_.AddProfileText(kNetNames, kBaseNetNames);
        messages_.Clear();
    }

    // Edits are made on top of what the fake already holds, so a second Apply without Restart
    // keeps the changes of the first. The null test has to come before Set, because kRemove is no
    // text that could be stored.
    void Apply(const std::vector<Edit>& edits) {
        for (const Edit& e : edits) {
            if (e.value == kRemove)
                fake_.Remove(kNetNames, e.section, e.key);
            else
                fake_.Set(kNetNames, e.section, e.key, e.value);
        }
    }

    // The pointer is cleared first, so a non-null value afterwards can only come from this load. A
    // result of 0 means failure; a load with the menu switched off also returns non-zero but
    // leaves the pointer null.
    int32_t Load() {
        gModuleSettings.ChannelTablePointer = nullptr;
        return LoadChannelTable(kNetNames, kLanguage, &gModuleSettings.ChannelTablePointer);
    }

    // A loaded table: menu on, published, no message.
    void ExpectPublished(int32_t result) {
        EXPECT_NE(result, 0);
        EXPECT_EQ(gModuleSettings.ChannelTablePointer, &gChannelTable);
        EXPECT_EQ(gChannelTable.menuActive, 1);
        EXPECT_TRUE(messages_.messages().empty());
    }

    // The order of these members matters: reader_ is built with the address of fake_, so fake_
    // must come first. Destruction runs the other way round, which ends the binding before the
    // fake it was given is gone.
    ScopedChannelState state_;
    ProfileFake fake_;
    ScopedProfileBinding reader_;
    MessageCapture messages_;
};

// --- Name lists ---------------------------------------------------------------------------

struct TokenCase {
    const char* name;
    const char* list;
    std::vector<std::string> tokens;
};

TEST(NextListToken, SplitsOnRunsOfSeparatorsInPlace) {
    const TokenCase cases[] = {
        {"mixed separators at both ends",
         " ,SET_A SET_B;SET_C,;\tSET_D ;",
         {"SET_A", "SET_B", "SET_C", "SET_D"}},
        {"single name", "SET_A", {"SET_A"}},
        {"name ends the text", "A;B", {"A", "B"}},
        {"empty", "", {}},
        {"only separators", " ,;\t ", {}},
        {"tabs and commas", "A\t\t,B", {"A", "B"}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[256];
        // NextListToken writes terminators into the list, so each case works on a writable copy
        // and c.list stays intact for the checks after the loop.
        strcpy(buffer, c.list);
        size_t length = strlen(c.list);
        // A zeroed cursor stands for a list not yet begun; the same cursor must be passed to every
        // further call on that buffer.
        ListCursor cursor = {};
        std::vector<std::string> tokens;
        for (char* t = NextListToken(buffer, &cursor); t != nullptr;
             t = NextListToken(buffer, &cursor)) {
            // Each name lies in the list's own buffer, terminated where its separator was.
            EXPECT_GE(t, buffer);
            EXPECT_LT(t, buffer + length);
            tokens.emplace_back(t);
        }
        EXPECT_EQ(tokens, c.tokens);
        // The cursor keeps the length of the original text, which can no longer be measured from
        // the buffer. After "A;B" has been split, strlen(buffer) gives 1, while cursor.length and
        // cursor.position are both 3.
        EXPECT_EQ(cursor.length, length);
        EXPECT_EQ(cursor.position, length);
        EXPECT_EQ(NextListToken(buffer, &cursor), nullptr) << "a finished list stays finished";
    }
}

TEST(NextListToken, OverwritesOnlyTheSeparatorAfterEachName) {
    char buffer[] = ";A,,B C";
    ListCursor cursor = {};
    EXPECT_STREQ(NextListToken(buffer, &cursor), "A");
    // In ";A,,B C" the name A lies at index 1 and its separator at 2, so the next search starts at
    // 3. The second comma at index 3 is skipped by the next call but never overwritten.
    EXPECT_EQ(cursor.position, 3);
    // The explicit lengths here and below are needed because the text now has a terminator in its
    // middle; a plain string comparison would end after "A".
    EXPECT_EQ(std::string(buffer, 7), std::string(";A\0,B C", 7));
    EXPECT_STREQ(NextListToken(buffer, &cursor), "B");
    EXPECT_STREQ(NextListToken(buffer, &cursor), "C");
    EXPECT_EQ(std::string(buffer, 8), std::string(";A\0,B\0C\0", 8));
}

// --- Errors -------------------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    std::vector<Edit> edits;
    ChannelConfigError error;
    std::string message;
};

// 63 characters are the longest value that passes uncut through the 64-byte read of the default
// names. The string has to be defined ahead of kErrorCases, which uses its contents during its own
// initialisation.
const std::string kLongDefault(63, 'D');

// Rows with two faults fix the order of the checks: LogNCName, then nck_address, then ChanNum for
// one channel, and list order between channels and sets. Names fail from 16 characters on.
// Repeated names are counted each time, so SET_A 24 times plus SET_B makes 25 sets. A list of
// separators only is present but empty, which gives kNoUsableChannels and not the error for a
// missing list. A ChanNum of -1 is reported exactly like a missing one.
const ErrorCase kErrorCases[] = {
    {"owner missing", {{"own", "owner", kRemove}}, kOwnerMissing, "No TAV-Name"},
    {"owner empty", {{"own", "owner", ""}}, kOwnerMissing, "No TAV-Name"},
    {"LogChanSetList missing",
     {{"chan PANEL1", "LogChanSetList", kRemove}},
     kLogChanSetListMissing,
     "No LogChanSetList found"},
    {"set name of 16 characters",
     {{"chan PANEL1", "LogChanSetList", "SET_A SET_BBBBBBBBBBBB"}},
     kChanSetNameTooLong,
     "ChanSet-Name too long"},
    {"LogChanList missing",
     {{"SET_B", "LogChanList", kRemove}},
     kLogChanListMissing,
     "Entry 'LogChanList' not found for ChanSet >SET_B<"},
    {"channel name of 16 characters",
     {{"SET_B", "LogChanList", "CH3 CH_4567890123456"}},
     kChannelNameTooLong,
     "Channel-Name too long in ChanSet >SET_B<"},
    {"LogNCName missing comes before nck_address and ChanNum",
     {{"CH3", "LogNCName", kRemove}, {"CH3", "ChanNum", kRemove}},
     kLogNcNameMissing,
     "Entry 'LogNCName' not found for Channel >CH3< in ChanSet >SET_B<"},
    {"nck_address missing comes before ChanNum",
     {{"CH3", "LogNCName", "NC3"}, {"CH3", "ChanNum", kRemove}},
     kNckAddressMissing,
     "No NC-Description found for Channel >CH3< in ChanSet >SET_B<"},
    {"nck_address empty",
     {{"param NC2", "nck_address", ""}},
     kNckAddressMissing,
     "No NC-Description found for Channel >CH2< in ChanSet >SET_A<"},
    {"ChanNum missing",
     {{"CH2", "ChanNum", kRemove}},
     kChanNumMissing,
     "Entry 'ChanNum' not found for Channel >CH2< in ChanSet >SET_A<"},
    {"ChanNum of -1",
     {{"CH3", "ChanNum", "-1"}},
     kChanNumMissing,
     "Entry 'ChanNum' not found for Channel >CH3< in ChanSet >SET_B<"},
    {"the first faulty entry in list order decides",
     {{"CH2", "ChanNum", kRemove}, {"SET_B", "LogChanList", kRemove}},
     kChanNumMissing,
     "Entry 'ChanNum' not found for Channel >CH2< in ChanSet >SET_A<"},
    {"every channel a gap",
     {{"CH1", "IsAGap", "true"}, {"CH2", "IsAGap", "TRUE"}, {"CH3", "IsAGap", "True"}},
     kNoUsableChannels,
     "No Channels in the ChannelMenu"},
    {"LogChanSetList of separators only",
     {{"chan PANEL1", "LogChanSetList", " ;, "}},
     kNoUsableChannels,
     "No Channels in the ChannelMenu"},
    {"no usable channel comes before a missing default",
     {{"SET_A", "LogChanList", ";"}, {"SET_B", "LogChanList", ","}},
     kNoUsableChannels,
     "No Channels in the ChannelMenu"},
    {"default set differs only in letter case",
     {{"chan PANEL1", "DEFAULT_logChanSet", "set_a"}},
     kDefaultNotFound,
     "DefaultChan >CH1< or DefaultChanSet >set_a< not found"},
    {"default set without channels",
     {{"SET_A", "LogChanList", " "}, {"chan PANEL1", "DEFAULT_logChan", ""}},
     kDefaultNotFound,
     "DefaultChan >< or DefaultChanSet >SET_A< not found"},
    {"default channel not in the default set",
     {{"chan PANEL1", "DEFAULT_logChan", "CH3"}},
     kDefaultNotFound,
     "DefaultChan >CH3< or DefaultChanSet >SET_A< not found"},
    {"default names are shown whole",
     {{"chan PANEL1", "DEFAULT_logChanSet", kLongDefault.c_str()}},
     kDefaultNotFound,
     "DefaultChan >CH1< or DefaultChanSet >" + kLongDefault + "< not found"},
    {"empty defaults and the first channel a gap",
     {{"chan PANEL1", "DEFAULT_logChanSet", ""},
      {"chan PANEL1", "DEFAULT_logChan", ""},
      {"CH1", "IsAGap", "tRuE"}},
     kDefaultIsAGap,
     "DefaultChan >< in DefaultChanSet >< is a gap"},
    {"named default channel a gap",
     {{"chan PANEL1", "DEFAULT_logChanSet", "SET_B"},
      {"chan PANEL1", "DEFAULT_logChan", "CH3"},
      {"CH3", "IsAGap", "true"}},
     kDefaultIsAGap,
     "DefaultChan >CH3< in DefaultChanSet >SET_B< is a gap"},
    {"more than 24 sets",
     {{"chan PANEL1", "LogChanSetList",
       "SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A "
       "SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_A SET_B"}},
     kTooManyChannelSets,
     "More than 24 ChanSets in LogChanSetList"},
    {"more than 8 channels in a set",
     {{"SET_B", "LogChanList", "CH1 CH2 CH3 CH1 CH2 CH3 CH1 CH2 CH3"}},
     kTooManyChannels,
     "More than 8 Channels in ChanSet >SET_B<"},
    {"LogNCName of 16 characters",
     {{"CH3", "LogNCName", "NC_4567890123456"}},
     kLogNcNameTooLong,
     "Entry 'LogNCName' too long for Channel >CH3< in ChanSet >SET_B<"},
};

TEST_F(ChannelLoaderTest, EachErrorShowsItsMessageOnceAndPublishesNoTable) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.name);
        Restart();
        Apply(c.edits);

        EXPECT_EQ(Load(), 0);
        EXPECT_EQ(gChannelLoaderState.lastError, c.error);
        // This is an ASSERT because the next lines index the first message. When it fails it ends
        // the whole test, so the remaining rows are not run.
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.messages()[0].caption, "ChanMenu deactivated");
        EXPECT_EQ(messages_.messages()[0].text, c.message);
        EXPECT_EQ(gModuleSettings.ChannelTablePointer, nullptr);
        EXPECT_EQ(gChannelTable.menuActive, 0);
        // The connection list is read before anything that can fail, except the owner.
        int16_t connections = c.error == kOwnerMissing ? 0 : 2;
        // The section [conn PANEL1] is named after the owner, so without an owner there is nothing
        // to read and the count stays 0. In the other cases both names of the base configuration
        // are in the list even though the load failed.
        EXPECT_EQ(gConnectionList.count, connections);
        EXPECT_TRUE(IsInConnectionList("NC2") == (connections == 2));
    }
}

// Which entry a failure concerns, so that a message can point at its line: the entry read or
// checked, and the entry that named its section.
struct PlaceCase {
    const char* name;
    std::vector<Edit> edits;
    ChannelConfigError error;
    const char* section;
    const char* key;
    // Empty when no list or LogNCName entry led to the failed section. This includes [chan
    // PANEL1], although its name is built from the owner.
    const char* namingSection;
    const char* namingKey;
};

// The expected places follow the chain from set list to set, channel and NC, one step back at a
// time. A bad [param NC2] is traced to LogNCName of CH2, while a bad CH2 is traced to the
// LogChanList of SET_A, the first set that lists it. In the last row the default channel is empty,
// so CH1 is taken as the first of SET_A; the failed entry is its IsAGap and the naming entry is
// DEFAULT_logChan.
const PlaceCase kPlaceCases[] = {
    {"owner", {{"own", "owner", kRemove}}, kOwnerMissing, "own", "owner", "", ""},
    {"set list",
     {{"chan PANEL1", "LogChanSetList", kRemove}},
     kLogChanSetListMissing,
     "chan PANEL1",
     "LogChanSetList",
     "",
     ""},
    {"set name too long",
     {{"chan PANEL1", "LogChanSetList", "SET_A SET_BBBBBBBBBBBB"}},
     kChanSetNameTooLong,
     "chan PANEL1",
     "LogChanSetList",
     "",
     ""},
    {"channel list",
     {{"SET_B", "LogChanList", kRemove}},
     kLogChanListMissing,
     "SET_B",
     "LogChanList",
     "chan PANEL1",
     "LogChanSetList"},
    {"too many channels",
     {{"SET_B", "LogChanList", "CH1 CH2 CH3 CH1 CH2 CH3 CH1 CH2 CH3"}},
     kTooManyChannels,
     "SET_B",
     "LogChanList",
     "chan PANEL1",
     "LogChanSetList"},
    {"LogNCName",
     {{"CH3", "LogNCName", kRemove}},
     kLogNcNameMissing,
     "CH3",
     "LogNCName",
     "SET_B",
     "LogChanList"},
    {"LogNCName too long",
     {{"CH3", "LogNCName", "NC_4567890123456"}},
     kLogNcNameTooLong,
     "CH3",
     "LogNCName",
     "SET_B",
     "LogChanList"},
    {"nck_address named by LogNCName",
     {{"param NC2", "nck_address", ""}},
     kNckAddressMissing,
     "param NC2",
     "nck_address",
     "CH2",
     "LogNCName"},
    {"ChanNum",
     {{"CH2", "ChanNum", kRemove}},
     kChanNumMissing,
     "CH2",
     "ChanNum",
     "SET_A",
     "LogChanList"},
    {"no usable channel",
     {{"CH1", "IsAGap", "true"}, {"CH2", "IsAGap", "true"}, {"CH3", "IsAGap", "true"}},
     kNoUsableChannels,
     "chan PANEL1",
     "LogChanSetList",
     "",
     ""},
    {"default set not found",
     {{"chan PANEL1", "DEFAULT_logChanSet", "SET_X"}},
     kDefaultNotFound,
     "chan PANEL1",
     "DEFAULT_logChanSet",
     "",
     ""},
    {"default channel not found in its set",
     {{"chan PANEL1", "DEFAULT_logChan", "CH3"}},
     kDefaultNotFound,
     "chan PANEL1",
     "DEFAULT_logChan",
     "",
     ""},
    {"default a gap: the channel actually taken",
     {{"chan PANEL1", "DEFAULT_logChan", ""}, {"CH1", "IsAGap", "true"}},
     kDefaultIsAGap,
     "CH1",
     "IsAGap",
     "chan PANEL1",
     "DEFAULT_logChan"},
};

TEST_F(ChannelLoaderTest, EachErrorRecordsTheEntryThatFailedAndWhatNamedIt) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        Restart();
        Apply(c.edits);
        EXPECT_EQ(Load(), 0);
        const ChannelLoaderState& state = gChannelLoaderState;
        EXPECT_EQ(state.lastError, c.error);
        EXPECT_STREQ(state.failedEntry.section, c.section);
        EXPECT_STREQ(state.failedEntry.key, c.key);
        EXPECT_STREQ(state.namingEntry.section, c.namingSection);
        EXPECT_STREQ(state.namingEntry.key, c.namingKey);
    }
    // A load without error after one with leaves no place behind.
    Restart();
    ExpectPublished(Load());
    EXPECT_STREQ(gChannelLoaderState.failedEntry.section, "");
    EXPECT_STREQ(gChannelLoaderState.namingEntry.section, "");
}

// The owner and the menu switch as the load read them and what it made of the switch.
TEST_F(ChannelLoaderTest, RecordsTheOwnerAndTheMenuSwitchAsRead) {
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        const char* owner;
        const char* menuSwitch;
        int32_t switchedOn;
    };
    const Case cases[] = {
        {"menu on", {}, "PANEL1", "true", 1},
        {"menu on in capitals", {{"chan PANEL1", "ShowChanMenu", "TRUE"}}, "PANEL1", "TRUE", 1},
        {"menu off", {{"chan PANEL1", "ShowChanMenu", "no"}}, "PANEL1", "no", 0},
        {"switch missing: its default",
         {{"chan PANEL1", "ShowChanMenu", kRemove}},
         "PANEL1",
         "False",
         0},
        {"switch empty", {{"chan PANEL1", "ShowChanMenu", ""}}, "PANEL1", "", 0},
        {"owner missing: the switch is never read", {{"own", "owner", kRemove}}, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Apply(c.edits);
        // The result is not checked because the cases differ in it: the one without an owner
        // fails, the others succeed with the menu on or off. What counts is that menuSwitch keeps
        // the text as read, "TRUE" in capitals for example, while menuSwitchedOn holds the
        // loader's judgement of it.
        Load();
        EXPECT_STREQ(gChannelLoaderState.owner, c.owner);
        EXPECT_STREQ(gChannelLoaderState.menuSwitch, c.menuSwitch);
        EXPECT_EQ(gChannelLoaderState.menuSwitchedOn, c.switchedOn);
    }
}

// Counts kept after a failure cover only what was loaded completely, and never pass the table.
TEST_F(ChannelLoaderTest, CountsAfterAFailureCoverOnlyCompleteEntries) {
    Apply({{"CH2", "ChanNum", kRemove}});
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(gChannelTable.setCount, 0);
    // CH1 was complete when CH2 failed on its ChanNum, so set 0 holds one channel. The set itself
    // was not finished and therefore is not yet in setCount.
    EXPECT_EQ(gChannelTable.sets[0].channelCount, 1);

    // No Restart here, so the ChanNum removed above has to be put back for SET_A to load
    // completely this time.
    Apply({{"CH2", "ChanNum", "2"},
           {"SET_B", "LogChanList", "CH1 CH2 CH3 CH1 CH2 CH3 CH1 CH2 CH3"},
           {"chan PANEL1", "LogChanSetList", "SET_A SET_B"}});
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(gChannelTable.setCount, 1);
    // SET_B lists nine channels: eight are stored and the ninth raises the error, so the count
    // stops at the size of the array. Only SET_A was finished, hence a setCount of 1.
    EXPECT_EQ(gChannelTable.sets[1].channelCount, kMaxChannelsPerSet);
}

// --- Menu switch --------------------------------------------------------------------------

TEST_F(ChannelLoaderTest, OnlyTrueInAnyCaseSwitchesTheMenuOn) {
    struct Case {
        const char* name;
        const char* value;  // kRemove: missing
        bool on;
    };
    const Case cases[] = {
        {"missing", kRemove, false}, {"empty", "", false},   {"False", "False", false},
        {"yes", "yes", false},       {"1", "1", false},      {"true", "true", true},
        {"TRUE", "TRUE", true},      {"True", "True", true}, {"truest", "truest", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Apply({{"chan PANEL1", "ShowChanMenu", c.value}});
        int32_t result = Load();
        // A menu that is switched off is no failure. The result is non-zero either way, and on and
        // off are told apart by the table pointer and menuActive.
        EXPECT_NE(result, 0);
        EXPECT_TRUE(messages_.messages().empty());
        EXPECT_EQ(gChannelTable.menuActive, c.on ? 1 : 0);
        EXPECT_EQ(gModuleSettings.ChannelTablePointer, c.on ? &gChannelTable : nullptr);
        EXPECT_EQ(gConnectionList.count, 2);
        EXPECT_EQ(gChannelTable.setCount, c.on ? 2 : 0)
            << "the sets are read only with the menu on";
    }
}

// A faulty channel configuration is not looked at while the menu is off.
TEST_F(ChannelLoaderTest, MenuOffReportsNoFaultOfTheSets) {
    Apply({{"chan PANEL1", "ShowChanMenu", "False"}, {"chan PANEL1", "LogChanSetList", kRemove}});
    // With the menu on, the same missing LogChanSetList gives kLogChanSetListMissing. Success here
    // shows that the loader stops after the switch and does not go on to the lists.
    EXPECT_NE(Load(), 0);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(gChannelLoaderState.lastError, kNoChannelError);
}

// --- Connection list ----------------------------------------------------------------------

TEST_F(ChannelLoaderTest, ConnectionKeysAreTakenInOrderWhateverTheirCase) {
    // The base keys are taken out so that the order of the keys added below alone decides the
    // order of the names.
    fake_.Remove(kNetNames, "conn PANEL1", "conn_1");
    fake_.Remove(kNetNames, "conn PANEL1", "conn_2");
    fake_.AddProfileText(kNetNames, R"(
[conn PANEL1]
conn_1=NCA
CONN_2=NCB
link=NCX
conn_3=
Conn_4=NCD
conn=NCY
xconn_5=NCZ
)");
    ExpectPublished(Load());
    // The keys that count start with "conn_" in any case and have a value. "link" and "conn" lack
    // that start, "xconn_5" has it in the wrong place, and conn_3 is empty, so NCD moves up to
    // index 2 and leaves no hole.
    ASSERT_EQ(gConnectionList.count, 3);
    EXPECT_STREQ(gConnectionList.names[0], "NCA");
    EXPECT_STREQ(gConnectionList.names[1], "NCB");
    EXPECT_STREQ(gConnectionList.names[2], "NCD");
    EXPECT_STREQ(gConnectionList.names[3], "") << "an empty value takes no place";
}

TEST_F(ChannelLoaderTest, ConnectionListStopsAtTwentyOneNames) {
    for (int i = 1; i <= 25; ++i)
        fake_.Set(kNetNames, "conn PANEL1", "conn_" + std::to_string(i), "NC" + std::to_string(i));
    fake_.Set(kNetNames, "conn PANEL1", "conn_2", "");  // empty values do not count
    ExpectPublished(Load());
    ASSERT_EQ(gConnectionList.count, kMaxConnections);
    EXPECT_STREQ(gConnectionList.names[0], "NC1");
    EXPECT_STREQ(gConnectionList.names[1], "NC3");
    // conn_2 is empty, so the 21 places go to conn_1 and to conn_3 up to conn_22, and the last
    // index, 20, holds NC22.
    EXPECT_STREQ(gConnectionList.names[20], "NC22");
    // No key after the 21st name is read at all.
    for (const ProfileFake::Read& r : fake_.reads()) {
        SCOPED_TRACE(r.key);
        // Looking at the recorded reads shows that the loop ends once the list is full, and does
        // not merely drop the values of further keys.
        EXPECT_NE(r.key, "conn_23");
    }
}

// The values are as wide as the reader was told; a longer one is the reader's to cut.
TEST_F(ChannelLoaderTest, ConnectionNamesTakeThirtyOneCharacters) {
    const std::string name31(31, 'N');
    fake_.Set(kNetNames, "conn PANEL1", "conn_1", name31 + "XYZ");
    ExpectPublished(Load());
    // The value has 34 characters and the read asks for 32 bytes, which leaves 31 and a
    // terminator. An overlong connection name is cut without a message, whereas a channel or set
    // name that is too long makes the load fail.
    EXPECT_EQ(std::string(gConnectionList.names[0]), name31);
}

// Each read asks for the documented width; the key names come from the null-key form.
TEST_F(ChannelLoaderTest, ReadsAskForTheDocumentedWidths) {
    ExpectPublished(Load());
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        unsigned size;
    };
    // The widths include the terminator: 32 leaves 31 characters for the owner and 64 leaves 63
    // for a default name. Display texts are read with 256 although their table field holds only 15
    // characters, so shortening them is left to the loader.
    const Case cases[] = {
        {kNetNames, "own", "owner", 32},
        {kNetNames, "conn PANEL1", "<null>", 512},
        {kNetNames, "conn PANEL1", "conn_1", 32},
        {kNetNames, "chan PANEL1", "ShowChanMenu", 512},
        {kNetNames, "chan PANEL1", "DEFAULT_logChanSet", 64},
        {kNetNames, "chan PANEL1", "DEFAULT_logChan", 64},
        {kNetNames, "chan PANEL1", "LogChanSetList", 256},
        {kNetNames, "SET_A", "LogChanList", 256},
        {kNetNames, "CH1", "LogNCName", 256},
        {kNetNames, "param NC1", "nck_address", 256},
        {kNetNames, "CH1", "ChanNum", 0},
        {kNetNames, "CH1", "IsAGap", 256},
        {kLanguage, "SET_A", "TEXT", 256},
        {kLanguage, "CH1", "TEXT", 256},
        {kLanguage, "NC1", "TEXT", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        // Without this flag a read that never took place would pass, because the loop would then
        // compare nothing.
        bool seen = false;
        for (const ProfileFake::Read& r : fake_.reads()) {
            if (r.file == c.file && r.section == c.section && r.key == c.key) {
                EXPECT_EQ(r.size, c.size);
                seen = true;
            }
        }
        EXPECT_TRUE(seen);
    }
}

// NC1 is on CH1 and CH3, NC2 on CH2 in both sets: each NC's display text and address entry are
// read for its first channel only, and the later channels on it show the same text.
TEST_F(ChannelLoaderTest, EachNcIsReadOnceForAllChannelsOnIt) {
    fake_.Set(kLanguage, "NC1", "TEXT", "Lathe");
    ExpectPublished(Load());
    struct Case {
        const char* file;
        const char* section;
        const char* key;
    };
    const Case cases[] = {{kLanguage, "NC1", "TEXT"},
                          {kLanguage, "NC2", "TEXT"},
                          {kNetNames, "param NC1", "nck_address"},
                          {kNetNames, "param NC2", "nck_address"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        int reads = 0;
        for (const ProfileFake::Read& r : fake_.reads())
            reads += r.file == c.file && r.section == c.section && r.key == c.key ? 1 : 0;
        // Exactly one read is expected: 0 would mean the entry was skipped, and 2 that it was read
        // again for CH3 or for the second appearance of CH2.
        EXPECT_EQ(reads, 1);
    }
    EXPECT_STREQ(gChannelTable.sets[1].channels[0].ncText, "Lathe");  // CH3, after CH1
    // The language file has no entry for NC2, so its own name serves as display text, and the
    // second appearance of CH2 gets that same text.
    EXPECT_STREQ(gChannelTable.sets[1].channels[1].ncText, "NC2");    // CH2 again
}

// --- Loaded table -------------------------------------------------------------------------

TEST_F(ChannelLoaderTest, LoadedTableHoldsNamesNumbersTextsAndGaps) {
    fake_.AddProfileText(kLanguage, R"(
[SET_A]
TEXT=Milling
[CH1]
TEXT=Spindle 1
[NC1]
TEXT=Lathe
[CH2]
TEXT=A display text longer than its field
)");
    // The names with FIFTEEN in them are 15 characters long, the most that a set, channel or NC
    // name may have. The set list mixes comma and semicolon. Of the three IsAGap values only
    // "TRUE" makes a gap; "yes" and "1" do not.
    Apply({{"chan PANEL1", "LogChanSetList", "SET_A,SET_B;SET_FIFTEEN_CHR"},
           {"SET_FIFTEEN_CHR", "LogChanList", "CH3 CH_FIFTEEN_CHRS"},
           {"CH_FIFTEEN_CHRS", "LogNCName", "NC_FIFTEEN_CHRS"},
           {"CH_FIFTEEN_CHRS", "ChanNum", "300"},
           {"CH_FIFTEEN_CHRS", "IsAGap", "yes"},
           {"param NC_FIFTEEN_CHRS", "nck_address", "x"},
           {"CH3", "IsAGap", "TRUE"},
           {"CH2", "IsAGap", "1"}});
    ExpectPublished(Load());

    // The ChanNum of 300 appears as 44, which is 300 - 256. The text of CH2 is cut after 15
    // characters, the last of them a blank, which explains the two blanks in its line. Usable
    // channels are counted per appearance: CH1, CH2 twice and CH_FIFTEEN_CHRS make 4, while both
    // appearances of CH3 are gaps.
    EXPECT_EQ(channel_test::DumpChannelConfiguration(),
              "menuActive 1\n"
              "setCount 3\n"
              "set 0 name=SET_A text=Milling channelCount=2\n"
              "  channel 0 name=CH1 text=Spindle 1 ncName=NC1 ncText=Lathe chanNum=1 isAGap=0\n"
              "  channel 1 name=CH2 text=A display text  ncName=NC2 ncText=NC2 chanNum=2 "
              "isAGap=0\n"
              "set 1 name=SET_B text=SET_B channelCount=2\n"
              "  channel 0 name=CH3 text=CH3 ncName=NC1 ncText=Lathe chanNum=3 isAGap=1\n"
              "  channel 1 name=CH2 text=A display text  ncName=NC2 ncText=NC2 chanNum=2 "
              "isAGap=0\n"
              "set 2 name=SET_FIFTEEN_CHR text=SET_FIFTEEN_CHR channelCount=2\n"
              "  channel 0 name=CH3 text=CH3 ncName=NC1 ncText=Lathe chanNum=3 isAGap=1\n"
              "  channel 1 name=CH_FIFTEEN_CHRS text=CH_FIFTEEN_CHRS ncName=NC_FIFTEEN_CHRS "
              "ncText=NC_FIFTEEN_CHRS chanNum=44 isAGap=0\n"
              "connections 2\n"
              "  connection 0 NC1\n"
              "  connection 1 NC2\n"
              "defaultSetIndex 0\n"
              "defaultChannelIndex 0\n"
              "usableChannelCount 4\n"
              "lastError 0\n");
}

// A cut display text still fills its field exactly, with the terminator in the last byte.
TEST_F(ChannelLoaderTest, LongDisplayTextIsCutToItsField) {
    fake_.Set(kLanguage, "CH1", "TEXT", std::string(40, 'T'));
    ExpectPublished(Load());
    const char* field = gChannelTable.sets[0].channels[0].text;
    // A display text that is too long is shortened silently, unlike a name of 16 characters, which
    // stops the load.
    EXPECT_EQ(std::string(field), std::string(15, 'T'));
    EXPECT_EQ(field[15], '\0');
    EXPECT_STREQ(gChannelTable.sets[0].channels[0].name, "CH1") << "the next field is untouched";
}

struct DefaultCase {
    const char* name;
    const char* setName;
    const char* channelName;
    int setIndex;  // -1: the load fails with error 10
    int channelIndex;
};

TEST_F(ChannelLoaderTest, DefaultSetAndChannelAreMatchedExactly) {
    // SET_A: CH1 CH2; SET_B: CH3 CH2; SET_C: no channels.
    const DefaultCase cases[] = {
        {"both empty: first channel of the first set", "", "", 0, 0},
        {"named set, empty channel: its first channel", "SET_B", "", 1, 0},
        {"named set and channel", "SET_B", "CH2", 1, 1},
        {"empty set, named channel of the first set", "", "CH2", 0, 1},
        {"channel only in another set", "", "CH3", -1, -1},
        {"set named in other case", "set_b", "", -1, -1},
        {"channel named in other case", "SET_A", "ch2", -1, -1},
        {"set without channels", "SET_C", "", -1, -1},
        {"unknown set", "SET_X", "", -1, -1},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The list of SET_C is present but names nothing, so the set exists with no channels. An
        // empty setName or channelName stays in the file as an empty value and is not removed.
        Apply({{"chan PANEL1", "LogChanSetList", "SET_A SET_B SET_C"},
               {"SET_C", "LogChanList", " ; "},
               {"chan PANEL1", "DEFAULT_logChanSet", c.setName},
               {"chan PANEL1", "DEFAULT_logChan", c.channelName}});

        int32_t result = Load();
        // An empty set name means the first set, and the channel is then searched only there. So
        // "CH3" fails with an empty set name although SET_B has it, while "CH2" is found at index
        // 1 of SET_A. Both names must match in letter case, unlike the menu switch.
        if (c.setIndex == -1) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(gChannelLoaderState.lastError, kDefaultNotFound);
            EXPECT_EQ(messages_.messages().size(), 1u);
            continue;
        }
        EXPECT_NE(result, 0);
        EXPECT_TRUE(messages_.messages().empty());
        EXPECT_EQ(gChannelLoaderState.defaultSetIndex, c.setIndex);
        EXPECT_EQ(gChannelLoaderState.defaultChannelIndex, c.channelIndex);
    }
}

// An empty DEFAULT_logChanSet means the first set of the list, even when it has no channels.
TEST_F(ChannelLoaderTest, EmptyDefaultSetIsTheFirstSetEvenWithoutChannels) {
    Apply({{"chan PANEL1", "DEFAULT_logChanSet", ""},
           {"chan PANEL1", "DEFAULT_logChan", ""},
           {"SET_A", "LogChanList", ","}});
    // SET_B still has usable channels, so the load gets past the check for kNoUsableChannels and
    // fails only at the default. The set is found at index 0, but it has no first channel to take,
    // so the channel index stays -1.
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(gChannelLoaderState.defaultSetIndex, 0);
    EXPECT_EQ(gChannelLoaderState.defaultChannelIndex, -1);
    EXPECT_EQ(gChannelLoaderState.lastError, kDefaultNotFound);
}

// 24 sets of 8 distinct channels on 21 NCs, and 21 connections: the table is full and exact.
TEST_F(ChannelLoaderTest, MaximalConfigurationFillsTheTable) {
    std::string setList;
    for (int s = 0; s < kMaxChannelSets; ++s) {
        std::string set = "S" + std::to_string(s);
        // Blanks and semicolons alternate, and the list ends in a separator, which must not count
        // as a 25th set.
        setList += set + (s % 2 == 0 ? " " : ";");
        std::string channelList;
        for (int c = 0; c < kMaxChannelsPerSet; ++c) {
            std::string channel = set + "C" + std::to_string(c);
            // Numbers all channels through and wraps at 21, so the NCs are shared across sets: set
            // 2, channel 5 is number 21 and lands on NC0 again.
            std::string nc = "NC" + std::to_string((s * kMaxChannelsPerSet + c) % 21);
            channelList += channel + ",";
            fake_.Set(kNetNames, channel, "LogNCName", nc);
            fake_.Set(kNetNames, channel, "ChanNum", std::to_string(c + 1));
            fake_.Set(kNetNames, "param " + nc, "nck_address", "a");
        }
        fake_.Set(kNetNames, set, "LogChanList", channelList);
    }
    // The numbering starts at 3 because conn_1 and conn_2 of the base configuration stay in place
    // ahead of these keys. Together that makes 23 keys for 21 places, so the last two added here
    // find no room.
    for (int i = 0; i < kMaxConnections; ++i)
        fake_.Set(kNetNames, "conn PANEL1", "conn_" + std::to_string(i + 3),
                  "NC" + std::to_string(i));
    // The default is the last channel of the last set, so the search has to reach the far end of
    // the table, at indices 23 and 7. The text behind setList.c_str() lives until the end of the
    // test.
    Apply({{"chan PANEL1", "LogChanSetList", setList.c_str()},
           {"chan PANEL1", "DEFAULT_logChanSet", "S23"},
           {"chan PANEL1", "DEFAULT_logChan", "S23C7"}});

    ExpectPublished(Load());
    ASSERT_EQ(gChannelTable.setCount, kMaxChannelSets);
    for (int s = 0; s < kMaxChannelSets; ++s) {
        const ChannelSet& set = gChannelTable.sets[s];
        SCOPED_TRACE(set.name);
        EXPECT_EQ(std::string(set.name), "S" + std::to_string(s));
        ASSERT_EQ(set.channelCount, kMaxChannelsPerSet);
        for (int c = 0; c < kMaxChannelsPerSet; ++c) {
            // The inner parentheses build a std::string first. Without them set.name + "C" would
            // try to add two character pointers, which does not compile.
            EXPECT_EQ(std::string(set.channels[c].name), set.name + ("C" + std::to_string(c)));
            EXPECT_EQ(std::string(set.channels[c].ncName),
                      "NC" + std::to_string((s * kMaxChannelsPerSet + c) % 21));
            EXPECT_EQ(set.channels[c].chanNum, c + 1);
        }
    }
    EXPECT_EQ(gChannelLoaderState.defaultSetIndex, 23);
    EXPECT_EQ(gChannelLoaderState.defaultChannelIndex, 7);
    EXPECT_EQ(gChannelLoaderState.usableChannelCount, kMaxChannelSets * kMaxChannelsPerSet);
    ASSERT_EQ(gConnectionList.count, kMaxConnections);
    EXPECT_STREQ(gConnectionList.names[0], "NC1");
    EXPECT_STREQ(gConnectionList.names[1], "NC2");
    // Index 0 and 1 are the base names, so index 20 is the added name with i = 18. NC1 and NC2
    // come up again among the added keys and take places of their own; if repeats were dropped,
    // NC20 would stand here.
    EXPECT_STREQ(gConnectionList.names[20], "NC18");
}

// --- Reloading ----------------------------------------------------------------------------

// The library may be loaded a second time in one process: nothing of the first load survives.
TEST_F(ChannelLoaderTest, SecondLoadStartsFromNothing) {
    ExpectPublished(Load());
    // Makes sure that the first load really filled the table, as otherwise the empty values
    // checked below would prove nothing.
    ASSERT_EQ(gChannelTable.setCount, 2);

    // A missing owner stops the load at its very first entry, so any name or count still found
    // afterwards could only be left over from the first load. The old contents must therefore be
    // cleared before the first read.
    Apply({{"own", "owner", kRemove}});
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(gModuleSettings.ChannelTablePointer, nullptr);
    EXPECT_EQ(gConnectionList.count, 0);
    EXPECT_STREQ(gConnectionList.names[0], "");
    EXPECT_EQ(gChannelTable.setCount, 0);
    // The names are checked as well as the counts, so resetting the counts alone would not be
    // enough. An index of -1 stands for no default found.
    EXPECT_STREQ(gChannelTable.sets[0].name, "");
    EXPECT_EQ(gChannelLoaderState.defaultSetIndex, -1);
    EXPECT_EQ(gChannelLoaderState.usableChannelCount, 0);
}

}  // namespace

// --- Fixture files ------------------------------------------------------------------------

std::string ReadWholeFile(const std::string& path) {
    return whole_file::ReadOrEmpty(path);
}

// Used by both fixture tests. Beside the two input files lies table.txt, the expected result in
// the format of DumpChannelConfiguration, so a change to that format or to the input files needs a
// matching table.txt.
const std::string kFixtureFolder = std::string(JOBLIST_TEST_DATA) + "/panels/channels";

// A panel's own files: comments, blanks around values and separators, keys in mixed case.
TEST_F(ChannelLoaderTest, FixtureFilesLoadAsRecorded) {
    // Drops the base text that the constructor added, so that the result comes from the fixture
    // files alone.
    fake_.Clear();
    ASSERT_TRUE(fake_.AddProfileFile(kNetNames, kFixtureFolder + "/NetNames.ini"));
    ASSERT_TRUE(fake_.AddProfileFile(kLanguage, kFixtureFolder + "/chan_gr.txt"));
    ExpectPublished(Load());
    EXPECT_EQ(channel_test::DumpChannelConfiguration(),
              ReadWholeFile(kFixtureFolder + "/table.txt"));

    // The resolvers see what was loaded.
    char argument[] = "CG=MILL";
    NcTargetList targets;
    int16_t count = 0;
    EXPECT_EQ(ResolveNcTargets(argument, false, &targets, &count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(targets.entries[0], "NC1");
    EXPECT_STREQ(targets.entries[1], "NC2");
    char ncArgument[] = "NC=NC9";
    EXPECT_EQ(ResolveNcTargets(ncArgument, false, &targets, &count), 1) << "connected only";
}

// The same files through the platform's own reader, which finds bare names in JOBLIST_WINDIR.
TEST(ChannelFixtureTest, FixtureFilesLoadThroughThePlatformReader) {
    ScopedChannelState state;
    const char* savedFolder = getenv(platform::kProfileDirectoryVariable);
    // The value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable is changed.
    std::string saved = savedFolder != nullptr ? savedFolder : "";
    setenv(platform::kProfileDirectoryVariable, kFixtureFolder.c_str(), 1);
    {
        // No fake is passed here, unlike in the fixture class. The block ends the binding and the
        // message capture before the variable is restored. It uses EXPECT only: an ASSERT would
        // return from the test at once and leave the changed variable to the tests that follow.
        ScopedProfileBinding reader;
        MessageCapture messages;
        EXPECT_NE(LoadChannelTable(kNetNames, kLanguage, &gModuleSettings.ChannelTablePointer), 0);
        EXPECT_TRUE(messages.messages().empty());
        EXPECT_EQ(gModuleSettings.ChannelTablePointer, &gChannelTable);
        EXPECT_EQ(channel_test::DumpChannelConfiguration(),
                  ReadWholeFile(kFixtureFolder + "/table.txt"));
    }
    // A variable that was not set before is removed again and not set to "", since unset and empty
    // are different states for later readers.
    if (savedFolder != nullptr)
        setenv(platform::kProfileDirectoryVariable, saved.c_str(), 1);
    else
        unsetenv(platform::kProfileDirectoryVariable);
}
