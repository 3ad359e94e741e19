// Resolution of channel arguments into NC targets and SELECT channels, with and without a
// published ChannelTable, in both machine modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "channel_test_support.h"
#include "channels/channel_resolution.h"
#include "common/text.h"
#include "joblist/command_targets.h"
#include "settings/settings.h"

namespace {

using channel_test::ScopedChannelState;

// Runs the channel resolution over tables of arguments and checks results, names and numbers
// against a configuration built by hand in the module's globals. The fixture saves those globals,
// fills gChannelTable and gConnectionList, and lets each row choose whether the table is reachable
// through gModuleSettings. The Resolve functions read that module state, while the Explain
// functions get their tables and mode as arguments. The two resolution tables are used twice: once
// against the Resolve functions and once to hold the explanations to the same verdicts. A changed
// row, or a changed name in the configuration, therefore affects several tests.
constexpr int16_t kLoad = 1;
constexpr int16_t kCopy = 2;

// Plain pointers are enough here, since the rows are built from string literals and AddSet copies
// the text into the table's own fields.
struct ChannelRow {
    const char* name;
    const char* ncName;
    uint8_t chanNum;
    uint8_t isAGap;
};

// Appends a set at the current end of the table, so the order of the calls becomes the order of
// the sets. Expectations depend on it: when CHM stands in two sets, the later one must win.
void AddSet(const char* name, const std::vector<ChannelRow>& channels) {
    ChannelSet& set = gChannelTable.sets[gChannelTable.setCount++];
    text::CopyBounded(set.name, name);
    text::CopyBounded(set.text, name);
    // Channels keep the order of the list, which matters within a set as well: SET_A has NC1
    // before nc1, and NC=NC1 is expected to give back the first spelling.
    for (const ChannelRow& row : channels) {
        ChannelEntry& entry = set.channels[set.channelCount++];
        text::CopyBounded(entry.name, row.name);
        text::CopyBounded(entry.text, row.name);
        text::CopyBounded(entry.ncName, row.ncName);
        text::CopyBounded(entry.ncText, row.ncName);
        entry.chanNum = row.chanNum;
        entry.isAGap = row.isAGap;
    }
}

// Names keep the order of the calls, and the star form is expected to return them in just that
// order.
void AddConnection(const char* name) {
    text::CopyBounded(gConnectionList.names[gConnectionList.count++], name);
}

// The names are as the loader stores them: in the letter case of the files.
void BuildConfiguration() {
    // AddSet and AddConnection append at the current counts, so both tables are emptied first.
    // Otherwise the sets would land behind whatever the globals held before, and the match order
    // would change.
    gChannelTable = ChannelTable{};
    gConnectionList = ConnectionList{};
    // Four channels but three distinct NCs: CH3 repeats NC1 in lower case, and GAP1 is the only
    // channel that brings in NC3. The set form must drop the first kind of entry and keep the
    // second.
    AddSet(
        "SET_A",
        {{"CH1", "NC1", 1, 0}, {"CH2", "NC2", 2, 0}, {"CH3", "nc1", 3, 0}, {"GAP1", "NC3", 4, 1}});
    // The channel named 7 has number 5, so a result shows whether the name or the number was used:
    // CH=7 must give 5. Chm and Nc4 return in LATE with other spelling and other data.
    AddSet("Mill", {{"CH2", "NC2", 2, 0}, {"7", "NC2", 5, 0}, {"Chm", "Nc4", 6, 0}});
    // A set that exists but has no channels. Resolution refuses it just like an unknown set, with
    // -6, and only the explanation tells the two apart.
    AddSet("SET_E", {});
    // Breaks the rule that all appearances of a channel agree, to show which match wins.
    AddSet("LATE", {{"CHM", "NC5", 9, 0}, {"ZERO", "NC5", 0, 0}, {"ch4", "nc4", 8, 0}});
    gChannelTable.menuActive = 1;
    // NC1 and NC2 are both connected and on a channel. NC9 and Nc10 are connected only, and NC3 to
    // NC5 are on channels only. NC=NC10 thus has to be accepted through this list, and it comes
    // back as written in the argument, not in the stored case.
    AddConnection("NC1");
    AddConnection("NC2");
    AddConnection("NC9");
    AddConnection("Nc10");
}

class ChannelResolutionTest : public ::testing::Test {
  protected:
    // Members are constructed before this body runs, so state_ has already saved the globals when
    // BuildConfiguration overwrites them.
    ChannelResolutionTest() { BuildConfiguration(); }

    // Switches only the pointer by which the module finds the table. The contents of gChannelTable
    // and the connection list stay, so an unpublished row still sees connections: a star on COPY
    // gives four names either way.
    void Publish(bool published) {
        gModuleSettings.ChannelTablePointer = published ? &gChannelTable : nullptr;
    }

    // Its destructor also puts back gModuleSettings, which undoes the ChannelTablePointer and
    // MachineSwitchMode that the tests set and never reset themselves.
    ScopedChannelState state_;
};

// These two strings must stay above the case tables. Objects of one source file are initialized in
// the order of their definitions, and the rows below build arguments from them and keep c_str()
// pointers into them.
const std::string kName31(31, 'N');
const std::string kName32(32, 'N');

// --- ResolveNcTargets ---------------------------------------------------------------------

struct TargetCase {
    // Used in the trace message, so that a failure inside the loop names its row.
    const char* name;
    bool published;
    std::string argument;
    // Only the comparison with kCopy reaches the resolution, as a bool; kLoad stands for the other
    // outcome.
    int16_t commandKind;
    // 1 when the argument was resolved, -6 when it was refused.
    int16_t result;
    // Its size is also the expected count. {""} means one target with an empty name, as for an
    // empty argument, while {} means no target at all, as in the refused rows.
    std::vector<std::string> targets;
    std::string argumentAfter;  // the caller's argument after the call
};

// The spelling of a returned NC follows from the search order. For NC=NC4, Mill holds Nc4 and the
// later set LATE holds nc4, so nc4 is expected. For NC=X,CH=CH2 the channel form is recognized,
// but the value starts after the first equals sign, giving X,CH=CH2, which is no channel. The star
// row with an equals sign expects all connections even on LOAD, unlike the bare star.
const TargetCase kTargetCases[] = {
    {"empty", true, "", kLoad, 1, {""}, ""},
    {"empty without table", false, "", kLoad, 1, {""}, ""},
    {"set: distinct NCs, gaps included, case ignored",
     true,
     "CG=SET_A",
     kLoad,
     1,
     {"NC1", "NC2", "NC3"},
     "CG=SET_A"},
    {"set name in other case", true, "CG=MILL", kCopy, 1, {"NC2", "Nc4"}, "CG=MILL"},
    {"unknown set", true, "CG=SET_X", kLoad, -6, {}, "CG=SET_X"},
    {"set without channels", true, "CG=SET_E", kLoad, -6, {}, "CG=SET_E"},
    {"set without table", false, "CG=SET_A", kLoad, -6, {}, "CG=SET_A"},
    {"set form found anywhere", true, "X,CG=SET_A", kLoad, 1, {"NC1", "NC2", "NC3"}, "X,CG=SET_A"},
    {"channel", true, "CH=CH2", kLoad, 1, {"NC2"}, "CH=CH2"},
    {"channel in a later set replaces the earlier match",
     true,
     "CH=CHM",
     kLoad,
     1,
     {"NC5"},
     "CH=CHM"},
    {"channel whose name is a number", true, "CH=7", kLoad, 1, {"NC2"}, "CH=7"},
    {"number that is no channel", true, "CH=2", kLoad, -6, {}, "CH=2"},
    {"unknown channel", true, "CH=CH9", kLoad, -6, {}, "CH=CH9"},
    {"NC and number written out", true, "CH=NC1,3", kLoad, -6, {}, "CH=NC1,3"},
    {"channel without table", false, "CH=CH1", kLoad, -6, {}, "CH=CH1"},
    {"channel form found anywhere", true, "XCH=CH2", kLoad, 1, {"NC2"}, "XCH=CH2"},
    {"NC= before CH=: channel form, value after the first =",
     true,
     "NC=X,CH=CH2",
     kLoad,
     -6,
     {},
     "NC=X,CH=CH2"},
    {"NC with a channel", true, "NC=NC2", kLoad, 1, {"NC2"}, "NC=NC2"},
    {"NC: the last set decides the stored case", true, "NC=NC4", kLoad, 1, {"nc4"}, "NC=NC4"},
    {"NC: the first channel of a set decides", true, "NC=NC1", kLoad, 1, {"NC1"}, "NC=NC1"},
    {"NC: only the first of two names, argument cut",
     true,
     "NC=NC2,NC1",
     kCopy,
     1,
     {"NC2"},
     "NC=NC2"},
    {"NC only connected: as written", true, "NC=NC10", kLoad, 1, {"NC10"}, "NC=NC10"},
    {"NC neither on a channel nor connected", true, "NC=NC99", kLoad, -6, {}, "NC=NC99"},
    {"NC without table: unchecked", false, "NC=NC99,NC1", kLoad, 1, {"NC99"}, "NC=NC99"},
    {"NC without table, nothing after it", false, "NC=", kLoad, 1, {""}, "NC="},
    {"NC without table: 31 characters",
     false,
     "NC=" + kName31,
     kLoad,
     1,
     {kName31},
     "NC=" + kName31},
    {"NC without table: 32 characters refused",
     false,
     "NC=" + kName32,
     kLoad,
     -6,
     {},
     "NC=" + kName32},
    {"NC connected but 32 characters", true, "NC=" + kName32, kLoad, -6, {}, "NC=" + kName32},
    {"star on COPY: every connection in order",
     true,
     "*",
     kCopy,
     1,
     {"NC1", "NC2", "NC9", "Nc10"},
     "*"},
    {"star with more text on COPY",
     true,
     "*DISK",
     kCopy,
     1,
     {"NC1", "NC2", "NC9", "Nc10"},
     "*DISK"},
    {"star on COPY without table", false, "*", kCopy, 1, {"NC1", "NC2", "NC9", "Nc10"}, "*"},
    {"star on LOAD", true, "*", kLoad, -6, {}, "*"},
    {"star with = and no form, on LOAD",
     true,
     "*=X",
     kLoad,
     1,
     {"NC1", "NC2", "NC9", "Nc10"},
     "*=X"},
    {"bare channel name", true, "CH1", kCopy, -6, {}, "CH1"},
    {"= without a form", true, "XY=CH1", kLoad, -6, {}, "XY=CH1"},
};

// The rows have one expected outcome each and run in both modes, which pins down that the machine
// switch has no influence on NC targets.
TEST_F(ChannelResolutionTest, ResolveNcTargetsTable) {
    for (int16_t mode = 0; mode <= 1; ++mode) {
        gModuleSettings.MachineSwitchMode = mode;
        for (const TargetCase& c : kTargetCases) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " (machine switch)" : ""));
            Publish(c.published);
            // The call takes a writable argument because the NC form cuts it at the comma:
            // NC=NC2,NC1 becomes NC=NC2. The longest row, NC= with 32 characters, needs 36 bytes
            // with its terminator.
            char argument[128];
            strcpy(argument, c.argument.c_str());
            NcTargetList targets;
            memset(&targets, 'X', sizeof targets);  // stale content must not survive
            // No row expects -1, so a call that returns without setting the count is noticed, on
            // the refused rows too.
            int16_t count = -1;

            EXPECT_EQ(ResolveNcTargets(argument, c.commandKind == kCopy, &targets, &count),
                      c.result);
            EXPECT_EQ(count, static_cast<int16_t>(c.targets.size()));
            EXPECT_EQ(targets.count, count);
            // Goes through all slots, not just the used ones: those past the expected targets must
            // have been emptied, also when the argument was refused.
            for (int i = 0; i < kMaxNcTargets; ++i) {
                std::string expected = i < int(c.targets.size()) ? c.targets[i] : "";
                // An assertion rather than an expectation, because it leaves the test before
                // std::string reads an entry that failed the check.
                ASSERT_TRUE(text::FitsField(targets.entries[i], kNcNameFieldSize)) << i;
                EXPECT_EQ(std::string(targets.entries[i]), expected) << "entry " << i;
            }
            // Proves both sides of the rule: the NC form shortens the caller's argument at the
            // comma, the other forms leave it alone.
            EXPECT_EQ(std::string(argument), c.argumentAfter);
        }
    }
}

// With the table full, a set form yields at most one name per channel and never more than fits.
TEST_F(ChannelResolutionTest, FullConnectionListFillsEveryTarget) {
    // Replaces the four connections of the fixture with NC0, NC1 and so on up to the list's
    // capacity.
    gConnectionList = ConnectionList{};
    for (int i = 0; i < kMaxConnections; ++i)
        AddConnection(("NC" + std::to_string(i)).c_str());
    Publish(true);
    char argument[] = "*";
    NcTargetList targets;
    int16_t count = 0;
    EXPECT_EQ(ResolveNcTargets(argument, true, &targets, &count), 1);
    // Stops the test if the count is off, since the next check reads entry 20 and relies on it
    // being filled. That entry must be NC20, which shows that the order of the list is kept.
    ASSERT_EQ(count, kMaxNcTargets);
    EXPECT_STREQ(targets.entries[20], "NC20");

    // The same argument and output variables are used again, so count still holds the full number
    // from the first call. The refusal has to bring it back to 0.
    gConnectionList = ConnectionList{};
    EXPECT_EQ(ResolveNcTargets(argument, true, &targets, &count), -6) << "empty connection list";
    EXPECT_EQ(count, 0);
}

// --- ResolveSelectChannel -----------------------------------------------------------------

struct SelectOutcome {
    int16_t result;
    // Can be filled even when the result is -6: CH=ZERO finds its channel and delivers NC5, but
    // the number 0 makes the argument invalid.
    const char* ncName;
    // Signed, and only 0 counts as no number: CH=NC1,-2 is accepted with channel -2.
    int32_t channel;
};

struct SelectCase {
    const char* name;
    bool published;
    std::string argument;
    // The two outcomes differ where a value is read as a bare number. CH=2 names no channel, so
    // this mode takes it as channel 2 with an empty NC name, while the machine switch refuses it.
    SelectOutcome plain;          // without machine switch
    SelectOutcome machineSwitch;  // in machine-switch mode
};

// In the row CH=5,0 the part before the comma is the NC name 5 and the number after it is 0.
// Without machine switch the whole value is then read as a number, which gives 5, so the result is
// NC 5 with channel 5. With the machine switch there is no such second reading, and the 0 leads to
// -6. CH=NC1,0 fails in both modes, because NC1,0 does not begin with a digit.
const SelectCase kSelectCases[] = {
    {"empty", true, "", {1, "", 1}, {1, "", 1}},
    {"empty without table", false, "", {1, "", 1}, {1, "", 1}},
    {"channel", true, "CH=CH2", {1, "NC2", 2}, {1, "NC2", 2}},
    {"channel in a later set replaces the earlier match",
     true,
     "CH=CHM",
     {1, "NC5", 9},
     {1, "NC5", 9}},
    {"channel stored in other case", true, "CH=CH4", {1, "nc4", 8}, {1, "nc4", 8}},
    {"gap channel", true, "CH=GAP1", {1, "NC3", 4}, {1, "NC3", 4}},
    {"channel whose name is a number", true, "CH=7", {1, "NC2", 5}, {1, "NC2", 5}},
    {"number that is no channel", true, "CH=2", {1, "", 2}, {-6, "", 0}},
    {"number with trailing text", true, "CH=12AB", {1, "", 12}, {-6, "", 0}},
    {"unknown channel name", true, "CH=CH9", {-6, "", 0}, {-6, "", 0}},
    {"channel of number 0", true, "CH=ZERO", {-6, "NC5", 0}, {-6, "NC5", 0}},
    {"channel without table", false, "CH=CH2", {-6, "", 0}, {-6, "", 0}},
    {"number without table", false, "CH=3", {1, "", 3}, {-6, "", 0}},
    {"NC and number, table not consulted", true, "CH=CH2,3", {1, "CH2", 3}, {1, "CH2", 3}},
    {"NC and number without table", false, "CH=NC1,3", {1, "NC1", 3}, {1, "NC1", 3}},
    {"NC and 0", true, "CH=NC1,0", {-6, "NC1", 0}, {-6, "NC1", 0}},
    {"NC and a negative number", true, "CH=NC1,-2", {1, "NC1", -2}, {1, "NC1", -2}},
    {"NC and number with blanks", true, "CH=NC1, 4X", {1, "NC1", 4}, {1, "NC1", 4}},
    {"number, comma and 0: the whole value is read", true, "CH=5,0", {1, "5", 5}, {-6, "5", 0}},
    {"NC of 31 characters",
     true,
     "CH=" + kName31 + ",3",
     {1, kName31.c_str(), 3},
     {1, kName31.c_str(), 3}},
    {"NC of 32 characters refused", true, "CH=" + kName32 + ",3", {-6, "", 0}, {-6, "", 0}},
    {"CH= found anywhere", true, "XCH=CH1", {1, "NC1", 1}, {1, "NC1", 1}},
    {"NC= before CH=", true, "NC=X,CH=CH2", {-6, "X", 0}, {-6, "X", 0}},
    {"set form", true, "CG=SET_A", {-6, "", 0}, {-6, "", 0}},
    {"NC form", true, "NC=NC1", {-6, "", 0}, {-6, "", 0}},
    {"star", true, "*", {-6, "", 0}, {-6, "", 0}},
    {"bare channel name", true, "CH1", {-6, "", 0}, {-6, "", 0}},
};

TEST_F(ChannelResolutionTest, ResolveSelectChannelTable) {
    for (int16_t mode = 0; mode <= 1; ++mode) {
        gModuleSettings.MachineSwitchMode = mode;
        for (const SelectCase& c : kSelectCases) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " (machine switch)" : ""));
            Publish(c.published);
            // Picks the column for the current mode; unlike the NC targets, SELECT has an
            // expectation of its own for each mode.
            const SelectOutcome& expected = mode ? c.machineSwitch : c.plain;
            // The field and a sentinel after it, which must stay untouched.
            struct {
                char ncName[kNcNameFieldSize];
                char sentinel[8];
            } out;
            memset(&out, '#', sizeof out);
            // Name and channel start out as empty and 0, the values expected from most refusals.
            // This test therefore accepts a call that leaves them untouched; the comparison with
            // the explanations below starts from other values.
            out.ncName[0] = '\0';
            int32_t channel = 0;

            EXPECT_EQ(ResolveSelectChannel(c.argument.c_str(), out.ncName, &channel),
                      expected.result);
            EXPECT_STREQ(out.ncName, expected.ncName);
            EXPECT_EQ(channel, expected.channel);
            // Built with an explicit length, since the eight sentinel bytes have no terminator.
            EXPECT_EQ(std::string(out.sentinel, 8), "########");
        }
    }
}

// --- ExplainNcTargets, ExplainSelectChannel ------------------------------------------------

struct ExplainCase {
    const char* name;
    bool published;
    std::string argument;
    int16_t commandKind;  // kLoad, kCopy, or 3 for SELECT
    // The form is expected even when there is a fault: CG=SET_X is still a set form, only with an
    // unknown set.
    ChannelForm form;
    ChannelFault fault;
    // Position of the name within the whole argument, not within the value: in X,CG=SET_A the name
    // starts at 5 and is 5 long. Both are 0 where no name is singled out. The same text can give
    // different lengths: for CH=NC1,3 it is 5 on LOAD, where NC1,3 is looked up as one channel
    // name, but 3 on SELECT, where only NC1 is the name.
    size_t nameOffset, nameLength;
};

// Exists for this table only, to route a row to ExplainSelectChannel instead of ExplainNcTargets.
constexpr int16_t kSelect = 3;

// Each row holds in both modes, so a SELECT argument that is a bare number has no place here: its
// verdict depends on the machine switch. Such rows belong in kSelectCases, which has a column for
// each mode.
const ExplainCase kExplainCases[] = {
    {"no argument", true, "", kLoad, ChannelForm::kAbsent, ChannelFault::kNone, 0, 0},
    {"set", true, "CG=SET_A", kLoad, ChannelForm::kSet, ChannelFault::kNone, 3, 5},
    {"unknown set", true, "CG=SET_X", kLoad, ChannelForm::kSet, ChannelFault::kUnknownSet, 3, 5},
    {"empty set", true, "CG=SET_E", kCopy, ChannelForm::kSet, ChannelFault::kEmptySet, 3, 5},
    {"set without menu", false, "CG=SET_A", kLoad, ChannelForm::kSet, ChannelFault::kNoChannelMenu,
     3, 5},
    {"set form found anywhere", true, "X,CG=SET_A", kLoad, ChannelForm::kSet, ChannelFault::kNone,
     5, 5},
    {"unknown channel", true, "CH=CH9", kLoad, ChannelForm::kChannel, ChannelFault::kUnknownChannel,
     3, 3},
    {"NC and number on LOAD is a channel name", true, "CH=NC1,3", kLoad, ChannelForm::kNcChannel,
     ChannelFault::kUnknownChannel, 3, 5},
    {"channel without menu", false, "CH=CH1", kCopy, ChannelForm::kChannel,
     ChannelFault::kNoChannelMenu, 3, 3},
    {"NC up to the comma", true, "NC=NC2,NC1", kCopy, ChannelForm::kNc, ChannelFault::kNone, 3, 3},
    {"unknown NC", true, "NC=NC99", kLoad, ChannelForm::kNc, ChannelFault::kUnknownNc, 3, 4},
    {"NC too long to take as written", false, "NC=" + kName32, kLoad, ChannelForm::kNc,
     ChannelFault::kNcNameTooLong, 3, 32},
    {"star on COPY", true, "*", kCopy, ChannelForm::kAllConnected, ChannelFault::kNone, 0, 0},
    {"star on LOAD", true, "*", kLoad, ChannelForm::kNoEquals, ChannelFault::kStarOnlyOnCopy, 0, 0},
    {"bare name", true, "CH1", kCopy, ChannelForm::kNoEquals, ChannelFault::kNotAForm, 0, 0},
    {"= without a form", true, "XY=CH1", kLoad, ChannelForm::kUnknownKey, ChannelFault::kNotAForm,
     0, 0},
    {"select: no argument", true, "", kSelect, ChannelForm::kAbsent, ChannelFault::kNone, 0, 0},
    {"select: channel", true, "CH=CH2", kSelect, ChannelForm::kChannel, ChannelFault::kNone, 3, 3},
    {"select: unknown channel", true, "CH=CH9", kSelect, ChannelForm::kChannel,
     ChannelFault::kUnknownChannel, 3, 3},
    {"select: channel without menu", false, "CH=CH2", kSelect, ChannelForm::kChannel,
     ChannelFault::kNoChannelMenu, 3, 3},
    {"select: channel of number 0", true, "CH=ZERO", kSelect, ChannelForm::kChannel,
     ChannelFault::kNoChannelNumber, 3, 4},
    {"select: NC and number", true, "CH=NC1,3", kSelect, ChannelForm::kNcChannel,
     ChannelFault::kNone, 3, 3},
    {"select: NC and 0", true, "CH=NC1,0", kSelect, ChannelForm::kNcChannel,
     ChannelFault::kNoChannelNumber, 3, 3},
    {"select: NC of 32", true, "CH=" + kName32 + ",3", kSelect, ChannelForm::kNcChannel,
     ChannelFault::kNcNameTooLong, 3, 32},
    {"select: set form", true, "CG=SET_A", kSelect, ChannelForm::kSet, ChannelFault::kNotAChannel,
     0, 0},
    {"select: NC form", true, "NC=NC1", kSelect, ChannelForm::kNc, ChannelFault::kNotAChannel, 0,
     0},
    {"select: other key", true, "XY=1", kSelect, ChannelForm::kUnknownKey,
     ChannelFault::kNotAChannel, 0, 0},
    {"select: star", true, "*", kSelect, ChannelForm::kNoEquals, ChannelFault::kNotAForm, 0, 0},
};

// Both explanations read the tables they are given, not the module's: nothing is published.
TEST_F(ChannelResolutionTest, ExplanationsGiveFormNameAndFault) {
    Publish(false);
    gModuleSettings.MachineSwitchMode = 1;  // must not matter: the mode is an argument
    for (bool machineSwitch : {false, true}) {
        for (const ExplainCase& c : kExplainCases) {
            SCOPED_TRACE(std::string(c.name) + (machineSwitch ? " (machine switch)" : ""));
            const ChannelTable* table = c.published ? &gChannelTable : nullptr;
            ChannelArgumentView view;
            if (c.commandKind == kSelect) {
                char ncName[kNcNameFieldSize];
                int32_t channel = -1;
                view = ExplainSelectChannel(c.argument.c_str(), table, machineSwitch, ncName,
                                            &channel);
            } else {
                view = ExplainNcTargets(c.argument.c_str(), c.commandKind == kCopy, table,
                                        gConnectionList);
            }
            EXPECT_EQ(view.form, c.form);
            EXPECT_EQ(view.fault, c.fault);
            EXPECT_EQ(view.nameOffset, c.nameOffset);
            EXPECT_EQ(view.nameLength, c.nameLength);
            // The view of a line picks the same rules by the line's command.
            char ncName[kNcNameFieldSize] = "x";
            int32_t channel = -1;
            ChannelArgumentView line =
                ExplainLineChannel(CommandKind(c.commandKind), c.argument.c_str(), table,
                                   gConnectionList, machineSwitch, ncName, &channel);
            EXPECT_EQ(line.form, c.form);
            EXPECT_EQ(line.fault, c.fault);
            EXPECT_EQ(line.nameOffset, c.nameOffset);
            EXPECT_EQ(line.nameLength, c.nameLength);
            if (c.commandKind != kSelect) {
                EXPECT_STREQ(ncName, "");
                EXPECT_EQ(channel, 0);
            }
        }
    }
}

// The keys that lists and completions write are the ones the resolution reads.
TEST_F(ChannelResolutionTest, FormKeysAreTheResolutionsOwn) {
    const struct {
        const char* key;
        ChannelForm form;
    } cases[] = {{kSetKey, ChannelForm::kSet},
                 {kChannelKey, ChannelForm::kChannel},
                 {kNcKey, ChannelForm::kNc}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::string argument = std::string(c.key) + "NC1";
        ChannelArgumentView view =
            ExplainNcTargets(argument.c_str(), false, &gChannelTable, gConnectionList);
        EXPECT_EQ(view.form, c.form);
        EXPECT_EQ(view.nameOffset, strlen(c.key));
        EXPECT_EQ(view.nameLength, 3u);
    }
}

TEST_F(ChannelResolutionTest, EmptyConnectionListExplainsTheStar) {
    // The global list still holds the four names of the fixture, so the fault can only come from
    // the list passed in.
    ConnectionList none{};
    ChannelArgumentView view = ExplainNcTargets("*", true, &gChannelTable, none);
    EXPECT_EQ(view.form, ChannelForm::kAllConnected);
    EXPECT_EQ(view.fault, ChannelFault::kNoConnectedNc);
}

// One set of rules: every row of the resolution tables gets the same verdict from the
// explanation, the SELECT channel the same NC and number, and the argument stays as it was.
TEST_F(ChannelResolutionTest, ExplanationsAgreeWithTheResolution) {
    for (int16_t mode = 0; mode <= 1; ++mode) {
        for (const TargetCase& c : kTargetCases) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " (machine switch)" : ""));
            // A copy of the row's text, compared with the original after the call. For NC=NC2,NC1
            // this is where the explanation differs from ResolveNcTargets, which cuts the text.
            std::string argument = c.argument;
            ChannelArgumentView view =
                ExplainNcTargets(argument.c_str(), c.commandKind == kCopy,
                                 c.published ? &gChannelTable : nullptr, gConnectionList);
            // Only the verdict is compared, as a fault or none; which fault belongs to which
            // argument is the subject of kExplainCases.
            EXPECT_EQ(view.fault == ChannelFault::kNone, c.result == 1);
            EXPECT_EQ(argument, c.argument);
        }
        for (const SelectCase& c : kSelectCases) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " (machine switch)" : ""));
            const SelectOutcome& expected = mode ? c.machineSwitch : c.plain;
            // Left uninitialized, with channel at -1, a value that no row expects. The explanation
            // has to write both outputs itself, also when it reports a fault.
            char ncName[kNcNameFieldSize];
            int32_t channel = -1;
            ChannelArgumentView view =
                ExplainSelectChannel(c.argument.c_str(), c.published ? &gChannelTable : nullptr,
                                     mode != 0, ncName, &channel);
            EXPECT_EQ(view.fault == ChannelFault::kNone, expected.result == 1);
            EXPECT_STREQ(ncName, expected.ncName);
            EXPECT_EQ(channel, expected.channel);
        }
    }
}

// --- IsInConnectionList -------------------------------------------------------------------

TEST_F(ChannelResolutionTest, IsInConnectionListIgnoresCaseOnly) {
    struct Case {
        const char* name;
        bool expected;
    };
    // A name must match over its full length: neither the shorter NC, the longer NC100 nor NC1
    // with a trailing blank is accepted. NC3 is on a channel of SET_A but not connected, so
    // channels must not count here.
    const Case cases[] = {
        {"NC1", true},   {"nc1", true},    {"NC10", true}, {"Nc10", true}, {"NC", false},
        {"NC1 ", false}, {"NC100", false}, {"", false},    {"NC3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsInConnectionList(c.name), c.expected);
    }
    // With no connections, the unused slots hold empty names. An empty argument must not match one
    // of them, so the search has to be limited by the count.
    gConnectionList = ConnectionList{};
    EXPECT_FALSE(IsInConnectionList(""));
    EXPECT_FALSE(IsInConnectionList("NC1"));
}

}  // namespace
