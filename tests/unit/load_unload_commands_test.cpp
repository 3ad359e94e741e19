// LOAD/COPY and UNLOAD generators against the scripted file service: the exact CommandFile bytes
// and the service calls in order, in single-NC and machine-switch mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_types.h"
#include "common/text.h"
#include "fake_host_file_service.h"
#include "joblist/command_generators.h"
#include "platform/faults.h"
#include "platform/posix/posix_seams.h"
#include "scoped_module_settings.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

using testing_support::FakeHostFileService;
using testing_support::FileContent;
using testing_support::ServiceCall;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// Runs the two CommandFile generators against a fake file service and compares the result code,
// the bytes written and the service calls with a table row. RunCase puts a row's Setup and Scene
// into the global settings, the connection list and the fake, passes its Arguments to the
// generator through Run and checks the Outcome. The fixture owns the CommandFile stream and
// restores the connections. Separate tests cover listings that cannot be opened, upper-casing in
// place and failing allocations.
enum class Generator { LoadCopy, Unload };

// One program the fake service knows at an address. The count is its answer to an existence query:
// -1 leaves the line out just as an unknown program does, while 1 and 3 let it through.
struct ProgramEntry {
    const char* address;
    const char* name;
    LONG count;
};
// An empty text and a null one differ: the empty one replaces the ListingFile by a file without
// lines, the null one lets the generator read what was there before, or find no file.
struct ListingEntry {
    const char* address;
    const char* text;  // null: the request leaves the ListingFile as it is
};
// One service call, in the order it is expected. Existence queries carry flags 0, listing requests
// the flags of their generator.
struct ExpectedCall {
    const char* operation;
    const char* address;
    bool listing;  // the ListingFile path, else the empty path of an existence query
    long flags;
    const char* name;
};

// The settings a row depends on. The machine switch brings the channel argument into play; without
// it the channel is ignored, even one such as CG=NOWHERE that would otherwise be refused.
struct Setup {
    Generator generator;
    int16_t machineSwitch;
    int32_t skipExistenceCheck;
    bool withService;
};
// A job line already split, as the generators take it. Kind 1 is LOAD and 2 is COPY. A null
// comment writes nothing, while an empty one still writes its '#' in single-NC mode.
struct Arguments {
    int16_t kind;
    const char* program;
    const char* channel;
    const char* comment;
};
// What surrounds the line. The connections are the NCs that a "*" channel expands to, in this
// order.
struct Scene {
    std::vector<ProgramEntry> programs;
    std::vector<ListingEntry> listings;
    std::vector<const char*> connections;
    const char* staleListing;  // ListingFile content before the line; null: no file
};
// A result of 1 does not mean that a command was written: a program that is not found, or a
// wildcard without a service, also gives 1 with no bytes. -5 is a bad program argument and -6 a
// channel that does not resolve.
struct Outcome {
    int16_t result;
    const char* commandFile;
    std::vector<ExpectedCall> calls;
};
struct GeneratorCase {
    const char* name;
    Setup setup;
    Arguments line;
    Scene scene;
    Outcome expect;
};

// Generator, machine switch, SkipExistenceCheck, service present.
const Setup kLoad = {Generator::LoadCopy, 0, 1, true};
// The Tested setups have SkipExistenceCheck 0, so an explicit program is looked up before its line
// is written. A wildcard gets no such query under either setting; its listing request is the one
// call made.
const Setup kLoadTested = {Generator::LoadCopy, 0, 0, true};
const Setup kLoadNoService = {Generator::LoadCopy, 0, 1, false};
const Setup kLoadTestedNoService = {Generator::LoadCopy, 0, 0, false};
const Setup kUnload = {Generator::Unload, 0, 1, true};
const Setup kUnloadTested = {Generator::Unload, 0, 0, true};
const Setup kUnloadNoService = {Generator::Unload, 0, 1, false};
const Setup kSwitchLoad = {Generator::LoadCopy, 1, 1, true};
const Setup kSwitchLoadTested = {Generator::LoadCopy, 1, 0, true};
const Setup kSwitchUnload = {Generator::Unload, 1, 1, true};
const Setup kSwitchUnloadTested = {Generator::Unload, 1, 0, true};

// The local drive's address for \MPF.DIR, which the short /MPF in an argument also leads to. It
// serves both as the key of the fake's entries and as the address expected in calls.
constexpr const char* kLocalMpf = "RX://domain/HD-NC/MPF.DIR";
constexpr const char* kFind = "FindPrograms";
// Listings in single-NC mode go through this call; existence queries and machine-switch listings
// use kFind.
constexpr const char* kFindSingle = "FindProgramsSingleNc";
// Sent with a LOAD or COPY listing request. UNLOAD sends kUnloadFlags, so the expected call also
// shows which generator asked.
constexpr long kLoadFlags = 0x4201;
constexpr long kUnloadFlags = 0x4101;

// A temp directory as TempDir, the ListingFile in it, an open CommandFile; settings restored.
class GeneratorFixture : public ::testing::Test {
  protected:
    // Takes the connections away, so a test that does not call SetConnections sees no NCs. The
    // stream opened here serves the tests that call Run directly; RunCase opens it anew.
    void SetUp() override {
        savedConnections_ = gConnectionList;
        gConnectionList = ConnectionList{};
        ASSERT_TRUE(commandFile_.Open(CommandFilePath().c_str(), platform::StreamMode::WriteText));
    }
    // A live block count of 0 shows that the strings allocated for service requests were given
    // back, on failing paths too. Resetting the faults keeps an armed failure from reaching the
    // next test.
    void TearDown() override {
        commandFile_.Close();
        platform::faults::Reset();
        EXPECT_EQ(platform::faults::LiveBlockCount(), 0);
        gConnectionList = savedConnections_;
    }

    std::string CommandFilePath() const { return folder_.File("cmd.in"); }
    // Must name the same file as ListingFilePath in the settings; otherwise a stale listing would
    // be planted where the generator does not look.
    std::string ListingPath() const { return folder_.File("job_tmp.in"); }
    // Closing first brings buffered output into the file. The stream is shut afterwards, so a test
    // that goes on writing has to open it again.
    std::string CommandFileBytes() {
        commandFile_.Close();
        return FileContent(CommandFilePath());
    }
    // Starts from an empty list and appends, so count and the filled names agree. The caller keeps
    // the number of names within the array.
    void SetConnections(const std::vector<const char*>& names) {
        gConnectionList = ConnectionList{};
        for (const char* name : names)
            text::CopyBounded(gConnectionList.names[gConnectionList.count++], name);
    }
    // Reads ListingFilePath at the time of the call, so it has to run while the row's settings are
    // still in force.
    std::vector<ServiceCall> Expected(const std::vector<ExpectedCall>& calls) const {
        std::vector<ServiceCall> out;
        for (const ExpectedCall& c : calls) {
            out.push_back({c.operation, c.address, c.listing ? gModuleSettings.ListingFilePath : "",
                           c.flags, c.name});
        }
        return out;
    }

    // Gives the generator writable copies, since it upper-cases names in place. The lower-case
    // default directory relies on this: a bare PART1.MPF comes out as \MPF.DIR\PART1.MPF.
    int16_t Run(Generator generator, HostFileService* service, int16_t kindNumber,
                const char* program, const char* channel, const char* comment,
                const char* defaultDirectory = "\\mpf.dir") {
        CommandKind kind = static_cast<CommandKind>(kindNumber);
        // Room for the longest token, 499 characters, and its terminator.
        char programBuffer[500];
        char channelBuffer[500];
        char directoryBuffer[200];
        text::CopyBounded(programBuffer, program);
        text::CopyBounded(channelBuffer, channel);
        text::CopyBounded(directoryBuffer, defaultDirectory);
        if (generator == Generator::LoadCopy) {
            return WriteLoadCopyCommands(commandFile_, service, kind, programBuffer, channelBuffer,
                                         directoryBuffer, comment);
        }
        return WriteUnloadCommands(commandFile_, service, kind, programBuffer, channelBuffer,
                                   directoryBuffer, comment);
    }

    void RunCase(const GeneratorCase& c);

    TemporaryFolder folder_;
    testing_support::ScopedModuleSettings settings_{folder_.path(), 0,
                                                    testing_support::ListingFile::InTempDirectory};
    platform::Stream commandFile_;

  private:
    ConnectionList savedConnections_;
};

// Sets each input anew, because the rows share one fixture and one folder. Settings, listing and
// connections must be in place before Run, and the bytes are read after it, since reading them
// closes the stream.
void GeneratorFixture::RunCase(const GeneratorCase& c) {
    // The previous row's CommandFileBytes closed the stream; opening it for writing also empties
    // the file of that row's output.
    ASSERT_TRUE(commandFile_.Open(CommandFilePath().c_str(), platform::StreamMode::WriteText));
    // Without this, a listing written for an earlier row would be read by a row whose service
    // leaves the ListingFile alone.
    remove(ListingPath().c_str());
    if (c.scene.staleListing != nullptr)
        WriteFile(ListingPath(), c.scene.staleListing);
    gModuleSettings.MachineSwitchMode = c.setup.machineSwitch;
    gModuleSettings.SkipExistenceCheck = c.setup.skipExistenceCheck;
    SetConnections(c.scene.connections);
    FakeHostFileService service;
    for (const ProgramEntry& p : c.scene.programs)
        service.AddProgram(p.address, p.name, p.count);
    for (const ListingEntry& l : c.scene.listings) {
        if (l.text == nullptr) {
            service.LeaveListingAlone(l.address);
        } else {
            service.SetListing(l.address, l.text);
        }
    }
    // A null service is an accepted input: explicit lines are then written without the existence
    // query, and wildcards write nothing.
    HostFileService* passed = c.setup.withService ? &service : nullptr;
    EXPECT_EQ(
        Run(c.setup.generator, passed, c.line.kind, c.line.program, c.line.channel, c.line.comment),
        c.expect.result);
    EXPECT_EQ(CommandFileBytes(), c.expect.commandFile);
    // Compares the whole sequence, so an extra call or one out of order fails the row even when
    // the bytes are right.
    EXPECT_EQ(service.calls(), Expected(c.expect.calls));
    EXPECT_EQ(service.forbiddenCalls(), 0);
}

// LOAD splits off the comment at '#' first, so the dash in "x-y" survives. The name then ends at
// its last dash, less one blank before it: "A.MPF - 12" becomes A.MPF and PART-2.MPF becomes PART.
// Names in .JOB or .job are skipped, but the mixed X.Job is kept. The last line has no line feed
// and still counts.
const char* const kMixedListing =
    "\\MPF.DIR\\A.MPF - 12\n"
    "\\MPF.DIR\\B.MPF - 3#turning\n"
    "\\MPF.DIR\\X.JOB - 1\n"
    "x.job\n"
    "\\MPF.DIR\\X.Job\n"
    "\\MPF.DIR\\PART-2.MPF\n"
    "\\MPF.DIR\\C.MPF#x-y\n"
    "\\MPF.DIR\\D.MPF";

// Single-NC mode (no machine switch).
// clang-format off
const GeneratorCase kSingleNcCases[] = {
    {"explicit LOAD, channel argument ignored", kLoad,
     {1, "/MPF.DIR/PART1.MPF", "CG=NOWHERE", nullptr}, {},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF\r\n", {}}},
    {"explicit COPY, comment with its line feed", kLoad,
     {2, "/MPF/PART1.MPF", "", "turning\n"}, {},
     {1, "JOBLIST: COPY \\MPF.DIR\\PART1.MPF -m#turning\r\n\r\n", {}}},
    {"explicit LOAD, comment without line feed", kLoad,
     {1, "/MPF/PART1.MPF", "", "to NC1 "}, {},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF#to NC1 \r\n", {}}},
    {"empty comment still written", kLoad,
     {1, "/MPF/PART1.MPF", "", ""}, {},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF#\r\n", {}}},
    {"bare name in the default directory", kLoad,
     {1, "PART1.MPF", "", nullptr}, {},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF\r\n", {}}},
    {"existing program", kLoadTested,
     {1, "/MPF/PART1.MPF", "", nullptr}, {{{kLocalMpf, "PART1.MPF", 1}}, {}, {}, nullptr},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF\r\n", {{kFind, kLocalMpf, false, 0, "PART1.MPF"}}}},
    {"missing program", kLoadTested,
     {2, "/MPF/PART1.MPF", "", "c\n"}, {},
     {1, "", {{kFind, kLocalMpf, false, 0, "PART1.MPF"}}}},
    {"negative count is missing", kLoadTested,
     {1, "/MPF/PART1.MPF", "", nullptr}, {{{kLocalMpf, "PART1.MPF", -1}}, {}, {}, nullptr},
     {1, "", {{kFind, kLocalMpf, false, 0, "PART1.MPF"}}}},
    {"existence test without service", kLoadTestedNoService,
     {1, "/MPF/PART1.MPF", "", nullptr}, {},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF\r\n", {}}},
    {"bad program argument", kLoadTested,
     {1, "/PART1.MPF", "", nullptr}, {},
     {-5, "", {}}},
    {"wildcard without service", kLoadNoService,
     {1, "/MPF/*.MPF", "", nullptr}, {},
     {1, "", {}}},
    {"wildcard LOAD: cut at dash, job files skipped, listing comments", kLoadTested,
     {1, "/MPF/*.MPF", "", "not written\n"}, {{}, {{kLocalMpf, kMixedListing}}, {}, nullptr},
     {1, "JOBLIST: LOAD \\MPF.DIR\\A.MPF\r\n"
         "JOBLIST: LOAD \\MPF.DIR\\B.MPF#turning\r\n"
         "JOBLIST: LOAD \\MPF.DIR\\X.Job\r\n"
         "JOBLIST: LOAD \\MPF.DIR\\PART\r\n"
         "JOBLIST: LOAD \\MPF.DIR\\C.MPF#x-y\r\n"
         "JOBLIST: LOAD \\MPF.DIR\\D.MPF\r\n",
      {{kFindSingle, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},
    {"wildcard COPY puts -m before the comment", kLoad,
     {2, "/MPF/*.MPF", "", nullptr}, {{}, {{kLocalMpf, "\\MPF.DIR\\B.MPF - 3#turning\n"}}, {}, nullptr},
     {1, "JOBLIST: COPY \\MPF.DIR\\B.MPF -m#turning\r\n",
      {{kFindSingle, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},
    {"last dash, one blank, blank lines", kLoad,
     {1, "/MPF/*.MPF", "", nullptr}, {{}, {{kLocalMpf, "A -B-C\nA  - x\n-ABC\n\nQ-\n"}}, {}, nullptr},
     {1, "JOBLIST: LOAD A -B\r\nJOBLIST: LOAD A \r\nJOBLIST: LOAD Q\r\n",
      {{kFindSingle, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},
    {"empty listing replaces the old one", kLoad,
     {1, "/MPF/*.MPF", "", nullptr}, {{}, {{kLocalMpf, ""}}, {}, "\\MPF.DIR\\OLD.MPF\n"},
     {1, "", {{kFindSingle, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},
    {"service leaves the old listing", kLoad,
     {1, "/MPF/*.MPF", "", nullptr}, {{}, {{kLocalMpf, nullptr}}, {}, "\\MPF.DIR\\OLD.MPF\n"},
     {1, "JOBLIST: LOAD \\MPF.DIR\\OLD.MPF\r\n",
      {{kFindSingle, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},
    {"no ListingFile at all", kLoad,
     {1, "/MPF/*.MPF", "", nullptr}, {{}, {{kLocalMpf, nullptr}}, {}, nullptr},
     {1, "", {{kFindSingle, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},
    {"star in the directory part", kLoadTested,
     {1, "/M*/P1.MPF", "", nullptr}, {{}, {{"RX://domain/HD-NC/M*", "\\M1\\P1.MPF\n"}}, {}, nullptr},
     {1, "JOBLIST: LOAD \\M1\\P1.MPF\r\n",
      {{kFindSingle, "RX://domain/HD-NC/M*", true, kLoadFlags, "P1.MPF"}}}},
    {"bare wildcard in the default directory", kLoad,
     {1, "*.MPF", "", nullptr}, {{}, {{kLocalMpf, "\\MPF.DIR\\A.MPF\n"}}, {}, nullptr},
     {1, "JOBLIST: LOAD \\MPF.DIR\\A.MPF\r\n",
      {{kFindSingle, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},

    {"UNLOAD of a LOAD line", kUnload,
     {1, "/MPF.DIR/PART1.MPF", "CG=NOWHERE", nullptr}, {},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\PART1.MPF\r\n", {}}},
    {"UNLOAD of a COPY line has no -m", kUnload,
     {2, "/MPF.DIR/PART1.MPF", "", nullptr}, {},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\PART1.MPF\r\n", {}}},
    {"UNLOAD with comment to line end", kUnload,
     {1, "/MPF/PART1.MPF", "", "c\n"}, {},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\PART1.MPF#c\r\n\r\n", {}}},
    {"UNLOAD of a missing program", kUnloadTested,
     {1, "/MPF/PART1.MPF", "", nullptr}, {},
     {1, "", {{kFind, kLocalMpf, false, 0, "PART1.MPF"}}}},
    {"UNLOAD of an existing program", kUnloadTested,
     {1, "/MPF/PART1.MPF", "", nullptr}, {{{kLocalMpf, "PART1.MPF", 3}}, {}, {}, nullptr},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\PART1.MPF\r\n", {{kFind, kLocalMpf, false, 0, "PART1.MPF"}}}},
    {"UNLOAD bad program argument", kUnload,
     {1, "MPF/PART1.MPF", "", nullptr}, {},
     {-5, "", {}}},
    {"UNLOAD wildcard without service", kUnloadNoService,
     {1, "/MPF/*.MPF", "", nullptr}, {},
     {1, "", {}}},
    {"UNLOAD wildcard: lines taken whole", kUnloadTested,
     {2, "/MPF/*.MPF", "", "not written\n"},
     {{}, {{kLocalMpf, "\\MPF.DIR\\SHAFT.MPF - 1024\n\\MPF.DIR\\X.JOB\n\\MPF.DIR\\SHAFT.MPF#turning\n\nx"}},
      {}, nullptr},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\SHAFT.MPF - 1024\r\n"
         "JOBLIST: UNLOAD \\MPF.DIR\\X.JOB\r\n"
         "JOBLIST: UNLOAD \\MPF.DIR\\SHAFT.MPF#turning\r\n"
         "JOBLIST: UNLOAD x\r\n",
      {{kFindSingle, kLocalMpf, true, kUnloadFlags, "*.MPF"}}}},
    {"UNLOAD wildcard, no ListingFile", kUnload,
     {1, "/MPF/*.MPF", "", nullptr}, {{}, {{kLocalMpf, nullptr}}, {}, nullptr},
     {1, "", {{kFindSingle, kLocalMpf, true, kUnloadFlags, "*.MPF"}}}},
};
// clang-format on

TEST_F(GeneratorFixture, SingleNcMode) {
    // A comment such as "turning\n" brings its own line feed and the command adds another, hence
    // the doubled line ends in those rows; "to NC1 " has none and gives a single one. A wildcard
    // does not write the job line's comment but takes over the one found in a listing line.
    for (const GeneratorCase& c : kSingleNcCases) {
        SCOPED_TRACE(c.name);
        // The generators treat a listing differently: LOAD turns "B.MPF - 3#turning" into
        // B.MPF#turning, while UNLOAD keeps "SHAFT.MPF - 1024" whole and takes job files too. For
        // LOAD the last dash decides: "A -B-C" gives "A -B", and "-ABC" leaves no name and so no
        // command.
        RunCase(c);
    }
}

// UNLOAD wildcards ask these addresses once the channel names an NC; LOAD and COPY listings and
// existence queries stay with kLocalMpf.
constexpr const char* kNc1Mpf = "RX://domain/NET:NC1/MPF.DIR";
constexpr const char* kNc2Mpf = "RX://domain/NET:NC2/MPF.DIR";

// Machine-switch mode. Targets come from the NC form (no channel table: taken unchecked) and
// from "*" on COPY lines (every connected NC).
// clang-format off
const GeneratorCase kMachineSwitchCases[] = {
    {"explicit LOAD to one NC, comment dropped", kSwitchLoad,
     {1, "/MPF/PART1.MPF", "NC=NC1", "c\n"}, {},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF -NC=NC1\r\n", {}}},
    {"NC form takes the first name", kSwitchLoad,
     {2, "/MPF/PART1.MPF", "NC=NC1,NC2", nullptr}, {},
     {1, "JOBLIST: COPY \\MPF.DIR\\PART1.MPF -m -NC=NC1\r\n", {}}},
    {"empty channel: one line without NC", kSwitchLoad,
     {2, "/MPF/PART1.MPF", "", "c\n"}, {},
     {1, "JOBLIST: COPY \\MPF.DIR\\PART1.MPF -m\r\n", {}}},
    {"COPY to every connected NC", kSwitchLoad,
     {2, "/MPF/PART1.MPF", "*", nullptr}, {{}, {}, {"NC1", "NC2"}, nullptr},
     {1, "JOBLIST: COPY \\MPF.DIR\\PART1.MPF -m -NC=NC1\r\n"
         "JOBLIST: COPY \\MPF.DIR\\PART1.MPF -m -NC=NC2\r\n", {}}},
    {"existence asks the local drive", kSwitchLoadTested,
     {1, "/MPF/PART1.MPF", "NC=NC2", nullptr}, {{{kLocalMpf, "PART1.MPF", 1}}, {}, {}, nullptr},
     {1, "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF -NC=NC2\r\n",
      {{kFind, kLocalMpf, false, 0, "PART1.MPF"}}}},
    {"wildcard for two NCs: listed once, locally", kSwitchLoad,
     {2, "/MPF/*.MPF", "*", nullptr}, {{}, {{kLocalMpf, "A - 1\nB#c\n"}}, {"NC1", "NC2"}, nullptr},
     {1, "JOBLIST: COPY A -m -NC=NC1\r\nJOBLIST: COPY A -m -NC=NC2\r\n"
         "JOBLIST: COPY B -m -NC=NC1\r\nJOBLIST: COPY B -m -NC=NC2\r\n",
      {{kFind, kLocalMpf, true, kLoadFlags, "*.MPF"}}}},
    {"unresolvable channel", kSwitchLoadTested,
     {1, "/MPF/PART1.MPF", "CG=NOWHERE", nullptr}, {},
     {-6, "", {}}},
    {"channel refused before program", kSwitchLoadTested,
     {1, "/PART1.MPF", "XYZ", nullptr}, {},
     {-6, "", {}}},
    {"star on a LOAD line", kSwitchLoad,
     {1, "/MPF/*.MPF", "*", nullptr}, {{}, {}, {"NC1"}, nullptr},
     {-6, "", {}}},
    {"bad program with a good channel", kSwitchLoad,
     {1, "/PART1.MPF", "NC=NC1", nullptr}, {},
     {-5, "", {}}},

    {"explicit UNLOAD for two NCs", kSwitchUnload,
     {2, "/MPF/PART1.MPF", "*", "c\n"}, {{}, {}, {"NC1", "NC2"}, nullptr},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\PART1.MPF -NC=NC1\r\n"
         "JOBLIST: UNLOAD \\MPF.DIR\\PART1.MPF -NC=NC2\r\n", {}}},
    {"UNLOAD existence asks the local drive", kSwitchUnloadTested,
     {1, "/MPF/PART1.MPF", "NC=NC2", nullptr}, {},
     {1, "", {{kFind, kLocalMpf, false, 0, "PART1.MPF"}}}},
    {"UNLOAD wildcard asks each NC in turn", kSwitchUnload,
     {2, "/MPF/*.MPF", "*", nullptr},
     {{}, {{kNc1Mpf, "\\MPF.DIR\\A.MPF - 1#c\n\\MPF.DIR\\B.MPF\n"}, {kNc2Mpf, "\\MPF.DIR\\C.MPF\n"}},
      {"NC1", "NC2"}, nullptr},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\A.MPF - 1 -NC=NC1\r\n"
         "JOBLIST: UNLOAD \\MPF.DIR\\B.MPF -NC=NC1\r\n"
         "JOBLIST: UNLOAD \\MPF.DIR\\C.MPF -NC=NC2\r\n",
      {{kFind, kNc1Mpf, true, kUnloadFlags, "*.MPF"}, {kFind, kNc2Mpf, true, kUnloadFlags, "*.MPF"}}}},
    {"UNLOAD wildcard, empty channel: local drive, no NC", kSwitchUnload,
     {1, "/MPF/*.MPF", "", nullptr}, {{}, {{kLocalMpf, "\\MPF.DIR\\SHAFT.MPF#turning\n"}}, {}, nullptr},
     {1, "JOBLIST: UNLOAD \\MPF.DIR\\SHAFT.MPF\r\n",
      {{kFind, kLocalMpf, true, kUnloadFlags, "*.MPF"}}}},
    {"UNLOAD: a failing request reads the previous NC's listing", kSwitchUnload,
     {2, "/MPF/*.MPF", "*", nullptr}, {{}, {{kNc1Mpf, "A\n"}, {kNc2Mpf, nullptr}}, {"NC1", "NC2"}, nullptr},
     {1, "JOBLIST: UNLOAD A -NC=NC1\r\nJOBLIST: UNLOAD A -NC=NC2\r\n",
      {{kFind, kNc1Mpf, true, kUnloadFlags, "*.MPF"}, {kFind, kNc2Mpf, true, kUnloadFlags, "*.MPF"}}}},
    {"UNLOAD unresolvable channel", kSwitchUnload,
     {1, "/MPF/*.MPF", "CG=NOWHERE", nullptr}, {},
     {-6, "", {}}},
};
// clang-format on

TEST_F(GeneratorFixture, MachineSwitchMode) {
    // With two NCs the output shows the nesting. COPY reads one local listing and writes each name
    // for both NCs: A for NC1, A for NC2, then B. UNLOAD requests a listing per NC and finishes it
    // before the next: A and B for NC1, then C for NC2.
    for (const GeneratorCase& c : kMachineSwitchCases) {
        // The channel is resolved before the program argument is looked at: "/PART1.MPF" gives -6
        // with the channel XYZ and -5 with NC=NC1.
        SCOPED_TRACE(c.name);
        // Comments are dropped in this mode, those of the listing included: "A.MPF - 1#c" is
        // written as "A.MPF - 1" followed by the NC. When NC2's request leaves the ListingFile
        // alone, NC1's listing is read a second time and its names are written for NC2.
        RunCase(c);
    }
}

TEST_F(GeneratorFixture, UnopenableFirstListingStillListsTheNextNc) {
    gModuleSettings.MachineSwitchMode = 1;
    SetConnections({"NC1", "NC2"});
    FakeHostFileService service;
    // The folder is new and holds no ListingFile, so leaving it alone makes the open fail for NC1.
    service.LeaveListingAlone(kNc1Mpf);
    service.SetListing(kNc2Mpf, "B\n");
    // Kind 2, because "*" resolves on COPY lines but gives -6 on LOAD lines.
    EXPECT_EQ(Run(Generator::Unload, &service, 2, "/MPF/*.MPF", "*", nullptr), 1);
    EXPECT_EQ(CommandFileBytes(), "JOBLIST: UNLOAD B -NC=NC2\r\n");
    // Both NCs were asked: a listing that cannot be opened ends that NC's turn and not the whole
    // command.
    EXPECT_EQ(service.calls().size(), 2u);
}

// A TempDir too long for "\job_tmp.in" leaves no ListingFile path: the service is not asked,
// since an empty listing path reads as an existence query.
TEST_F(GeneratorFixture, NoListingFilePathMeansNoListingRequest) {
    gModuleSettings.ListingFilePath[0] = '\0';
    for (Generator generator : {Generator::LoadCopy, Generator::Unload}) {
        SCOPED_TRACE(generator == Generator::LoadCopy ? "LOAD" : "UNLOAD");
        FakeHostFileService service;
        // A wildcard that cannot be listed is no error: the result stays 1 and the CommandFile
        // gets nothing.
        EXPECT_EQ(Run(generator, &service, 1, "/MPF/*.MPF", "", nullptr), 1);
        EXPECT_TRUE(service.calls().empty());
    }
    // Both generators wrote to the same stream, so this one read covers the two runs.
    EXPECT_EQ(CommandFileBytes(), "");
}

TEST_F(GeneratorFixture, BareNameUpperCasesTheCallersDirectory) {
    // Arrays and not literals, since the generator may write into the arguments it is given.
    char program[] = "PART1.MPF";
    char channel[] = "";
    char directory[] = "\\wks.dir\\shaft.wpd";
    // With a null service the line is written although the fixture sets SkipExistenceCheck to 0.
    EXPECT_EQ(WriteLoadCopyCommands(commandFile_, nullptr, kLoadCommand, program, channel,
                                    directory, nullptr),
              1);
    // The upper-casing reaches the caller's own buffer; a caller that needs the directory as typed
    // has to keep a copy.
    EXPECT_STREQ(directory, "\\WKS.DIR\\SHAFT.WPD");
    EXPECT_EQ(CommandFileBytes(), "JOBLIST: LOAD \\WKS.DIR\\SHAFT.WPD\\PART1.MPF\r\n");
}

// Each string of a listing request failing in turn: the service is not called, nothing is read
// from a ListingFile left by another request, nothing leaks; once no fault hits, the full output.
TEST_F(GeneratorFixture, AllocationFailuresWriteNothingForTheRequest) {
    const struct {
        Generator generator;
        const char* full;
    } runs[] = {{Generator::LoadCopy, "JOBLIST: LOAD NEW\r\n"},
                {Generator::Unload, "JOBLIST: UNLOAD NEW\r\n"}};
    for (const auto& run : runs) {
        // Has no upper bound: each round fails one allocation later, and the loop ends in the
        // first round that reaches the service, when the fault lies beyond the request's last
        // string.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message()
                         << (run.generator == Generator::LoadCopy ? "LOAD" : "UNLOAD")
                         << " allocation " << nth);
            ASSERT_TRUE(
                commandFile_.Open(CommandFilePath().c_str(), platform::StreamMode::WriteText));
            // Written again each round, since a successful request replaces it. "LOAD STALE" in
            // the output would show that the generator read the file after a request that never
            // went out.
            WriteFile(ListingPath(), "STALE\n");
            FakeHostFileService service;
            service.SetListing(kLocalMpf, "NEW\n");
            // Armed after the fake is filled, so the count starts with the generator's own
            // allocations.
            platform::faults::FailNth(platform::FaultOperation::ComAllocation, nth);
            EXPECT_EQ(Run(run.generator, &service, 1, "/MPF/*.MPF", "", nullptr), 1);
            platform::faults::Reset();
            EXPECT_EQ(platform::faults::LiveBlockCount(), 0);
            std::string bytes = CommandFileBytes();
            // A recorded call shows that the request's strings were complete, and NEW must then
            // have replaced STALE.
            if (!service.calls().empty()) {
                EXPECT_EQ(bytes, run.full);
                // Rounds 1 to 4 each stop one string, so the first full round is the fifth at the
                // earliest; an earlier one would mean that a failed allocation went unnoticed.
                EXPECT_GT(nth, 4);  // directory, address, listing path, pattern
                break;
            }
            EXPECT_EQ(bytes, "");
        }
    }
}

TEST_F(GeneratorFixture, AllocationFailureOfTheExistenceQueryLeavesTheLineOut) {
    gModuleSettings.SkipExistenceCheck = 0;
    FakeHostFileService service;
    service.AddProgram(kLocalMpf, "PART1.MPF");
    // The third argument keeps allocations failing after the first, so one arming covers both
    // runs.
    platform::faults::FailNth(platform::FaultOperation::ComAllocation, 1, true);
    // A query that cannot be built counts as not found even though the program is there, and the
    // result is still 1. A null service, by contrast, lets the line through.
    EXPECT_EQ(Run(Generator::LoadCopy, &service, 1, "/MPF/PART1.MPF", "", nullptr), 1);
    EXPECT_EQ(Run(Generator::Unload, &service, 1, "/MPF/PART1.MPF", "", nullptr), 1);
    platform::faults::Reset();
    EXPECT_TRUE(service.calls().empty());
    EXPECT_EQ(CommandFileBytes(), "");
}

// In machine-switch mode the NC name is one more string of the request.
TEST_F(GeneratorFixture, UnloadSkipsOnlyTheNcWhoseRequestFailed) {
    gModuleSettings.MachineSwitchMode = 1;
    SetConnections({"NC1", "NC2"});
    FakeHostFileService service;
    service.SetListing(kNc1Mpf, "A\n");
    service.SetListing(kNc2Mpf, "B\n");
    platform::faults::FailNth(platform::FaultOperation::ComAllocation,
                              1);  // the directory string of NC1's request
    // The fault hits one allocation and is then used up, so NC2's request is built normally and
    // the result stays 1.
    EXPECT_EQ(Run(Generator::Unload, &service, 2, "/MPF/*.MPF", "*", nullptr), 1);
    platform::faults::Reset();
    EXPECT_EQ(CommandFileBytes(), "JOBLIST: UNLOAD B -NC=NC2\r\n");
    // Stops the test here on a wrong count, since the next line reads element 0.
    ASSERT_EQ(service.calls().size(), 1u);
    EXPECT_EQ(service.calls()[0].address, kNc2Mpf);
}

}  // namespace
