// SELECT commands: the exact bytes of each line, the order of the checks, and the channel and
// program tests against scripted NC and file services.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "com_test_support.h"
#include "common/text.h"
#include "fake_host_file_service.h"
#include "fake_nc_service.h"
#include "joblist/command_generators.h"
#include "joblist/job_session.h"
#include "ncvar/nc_variable_client.h"
#include "platform/faults.h"
#include "scoped_module_settings.h"
#include "test_support.h"

namespace {

using com_test::Answer;
using com_test::ChannelPath;
using com_test::FakeNcService;
using com_test::kMaxChannelsPath;
using com_test::Narrow;
using com_test::Wide;
using testing_support::FakeHostFileService;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// Names of the existence queries the file service received, in order.
std::vector<std::string> QueriedNames(const FakeHostFileService& files) {
    // Besides collecting names, this checks each recorded call, so a query that asks for a listing
    // or sets flags fails the test that calls it. The entries have the form "address name", the
    // same as the fileLog column of TestedCase.
    std::vector<std::string> names;
    for (const auto& call : files.calls()) {
        EXPECT_EQ(call.listingPath, "") << "SELECT only asks whether a program exists";
        EXPECT_EQ(call.flags, 0);
        names.push_back(call.address + " " + call.name);
    }
    return names;
}

// Fixture that gives each test its own folder, settings, file service and scripted NCs. Generate
// calls the SELECT generator directly, and Interpret sends a job list through the session. Both
// leave a file whose bytes the test compares. TearDown then checks that no stream stayed open and
// no NC service is still referenced.
class SelectCommandTest : public com_test::ComMemoryTest {
  protected:
    void SetUp() override {
        ComMemoryTest::SetUp();
        // A baseline rather than zero, so only streams opened during this test count as left open.
        openBefore_ = platform::faults::OpenStreamCount();
    }
    void TearDown() override {
        // Comes before the stream count below, so that the session can let go of a file from a job
        // list that stopped early.
        RunInterpretJob(nullptr, 11, 0, "", directory_, "", &line_);
        // The client has to be gone before the reference counts are read, because it may still
        // hold the services it was bound to.
        client_.reset();
        // The setting is a plain pointer to the client just destroyed, so it must not outlive it.
        gModuleSettings.VariableClient = nullptr;
        for (auto& [name, service] : nc_) {
            // Registering null under the same moniker takes the service out of the table, whose
            // reference would otherwise count below.
            JoblistRegisterObject(Wide(MonikerOf(name)).c_str(), nullptr);
            EXPECT_EQ(service->references(), 0u) << name;
        }
        EXPECT_EQ(platform::faults::OpenStreamCount(), openBefore_);
        EXPECT_EQ(files.forbiddenCalls(), 0);
        ComMemoryTest::TearDown();
    }

    // One SELECT through the generator into a fresh CommandFile; returns the file's bytes.
    std::string Generate(const char* program, const char* channel, const char* extra,
                         const char* comment, int16_t* result) {
        platform::Stream out;
        std::string path = folder_.File("direct.in");
        EXPECT_TRUE(out.Open(path.c_str(), platform::StreamMode::WriteText));
        // The program and channel are handed over in local buffers, so the generator works on
        // copies instead of the literals of the case table.
        char programBuffer[500];
        char channelBuffer[500];
        text::CopyBounded(programBuffer, program);
        text::CopyBounded(channelBuffer, channel);
        *result = WriteSelectCommand(out, &files, programBuffer, channelBuffer, directory_, extra,
                                     comment);
        // Closed before reading, as bytes still buffered in the stream would be missing from the
        // returned content.
        out.Close();
        return FileContent(path);
    }

    // An empty name gives the moniker without a colon, that of the default NC; "NC1" gives
    // "@RXVar.Var2:NC1". Registration and removal both use this function, so the two match.
    static std::string MonikerOf(const std::string& name) {
        return name.empty() ? "@RXVar.Var2" : "@RXVar.Var2:" + name;
    }

    // The tests on, with a client bound to scripted NCs.
    void TestsOn() {
        // The existence tests need this setting at 0 and a client as well; with either missing,
        // SELECT lines are written without asking.
        gModuleSettings.SkipExistenceCheck = 0;
        client_ = std::make_unique<NcVariableClient>();
        gModuleSettings.VariableClient = client_.get();
    }
    FakeNcService& Nc(const std::string& name, int32_t max,
                      std::vector<std::pair<int, int>> chans) {
        // The log needs a visible label for the NC without a name, hence "(default)" in entries
        // such as "bind (default)".
        auto service = std::make_unique<FakeNcService>(name.empty() ? "(default)" : name, &ncLog);
        // The fake answers the maximum and the channels listed by the caller; a channel not listed
        // has no scripted value.
        service->answers[kMaxChannelsPath] = Answer{max};
        for (auto [channel, value] : chans)
            service->answers[ChannelPath(channel)] = Answer{value};
        EXPECT_EQ(JoblistRegisterObject(Wide(MonikerOf(name)).c_str(), service.get()), S_OK);
        // Moving the unique_ptr leaves the service at its address, so the registered pointer and
        // the returned reference stay valid when the vector grows.
        nc_.push_back({name, std::move(service)});
        return *nc_.back().second;
    }

    // A whole job list through InterpretJob with mode 2; returns the CommandFile's bytes.
    std::string Interpret(const std::string& jobList, int16_t* result) {
        // Overwrites the job list of an earlier call, so one test can interpret several lists in
        // turn.
        WriteFile(folder_.File("a.job"), jobList);
        std::string job = folder_.File("a.job");
        *result = RunInterpretJob(&files, 0, 2, job.c_str(), directory_, "JOB", &line_);
        // Call 0 starts the job and call 10 continues it for as long as the result is 1. Any other
        // value, 0 or negative, ends the loop and is what the test sees.
        while (*result == 1)
            *result = RunInterpretJob(&files, 10, 2, "", directory_, "", &line_);
        // The file takes its name from the "JOB" argument of the first call and its folder from
        // the TempDirectory setting.
        return FileContent(folder_.File("JOB.in"));
    }

    // Has to stay above settings_, which reads its path while being constructed; members are
    // initialized in the order of declaration.
    TemporaryFolder folder_;
    // The 1 switches the existence tests off, so a test that wants them calls TestsOn.
    testing_support::ScopedModuleSettings settings_{folder_.path(), 1};
    // Bare program names resolve against this directory. It is a writable array because resolving
    // them converts it to upper case in place.
    char directory_[128] = "\\MPF.DIR";
    // A value no job list gives, so a line counter that was not written is noticed.
    int16_t line_ = -99;
    FakeHostFileService files;
    // The services keep a pointer to this log, so it is declared before nc_ and outlives them.
    std::vector<std::string> ncLog;

  private:
    int openBefore_ = 0;
    std::unique_ptr<NcVariableClient> client_;
    // The name is kept beside its service because TearDown needs it to build the moniker again.
    std::vector<std::pair<std::string, std::unique_ptr<FakeNcService>>> nc_;
};

struct LineCase {
    const char* name;
    bool machineSwitch;
    const char* program;
    const char* channel;
    const char* extra;
    const char* comment;  // null: the line has none
    int16_t result;
    const char* bytes;
};

// With machine switch on, "CH=NC1,2" gives " -NC=NC1" and the comment is dropped; with it off, the
// NC name is dropped and the comment kept. A null comment adds nothing, while an empty one still
// writes "#". The comment "main\n" brings its own line feed, so the line ends in two. "*.MPF" with
// an unresolvable channel gives -6 and not -5, which shows that the channel is checked first.
// Refused rows leave the file empty.
const LineCase kLineCases[] = {
    {"channel 7 has a leading zero", false, "PART1.MPF", "CH=7", "", nullptr, 1,
     "JOBLIST: SELECT 07 \\MPF.DIR\\PART1.MPF\r\n"},
    {"channel 12", false, "PART1.MPF", "CH=12", "", nullptr, 1,
     "JOBLIST: SELECT 12 \\MPF.DIR\\PART1.MPF\r\n"},
    {"channel 100 in full", false, "PART1.MPF", "CH=100", "", nullptr, 1,
     "JOBLIST: SELECT 100 \\MPF.DIR\\PART1.MPF\r\n"},
    {"no channel argument is channel 1", false, "PART1.MPF", "", "", nullptr, 1,
     "JOBLIST: SELECT 01 \\MPF.DIR\\PART1.MPF\r\n"},
    {"machine switch: the NC, not the comment", true, "PART1.MPF", "CH=NC1,2", "", "main\n", 1,
     "JOBLIST: SELECT 02 \\MPF.DIR\\PART1.MPF -NC=NC1\r\n"},
    {"machine switch without an NC name", true, "PART1.MPF", "CH=NC1,2", "", nullptr, 1,
     "JOBLIST: SELECT 02 \\MPF.DIR\\PART1.MPF -NC=NC1\r\n"},
    {"machine switch: NC then DISK", true, "/WKS/SHAFT/SHAFT.MPF", "CH=NC1,3", "Disk", "x", 1,
     "JOBLIST: SELECT 03 \\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF -NC=NC1 DISK\r\n"},
    {"DISK then the comment with its own line feed", false, "PART1.MPF", "", "disk", "main\n", 1,
     "JOBLIST: SELECT 01 \\MPF.DIR\\PART1.MPF DISK#main\r\n\r\n"},
    {"no NC name outside machine switch", false, "PART1.MPF", "CH=NC1,2", "", "", 1,
     "JOBLIST: SELECT 02 \\MPF.DIR\\PART1.MPF#\r\n"},
    {"DISK2 adds nothing", false, "PART1.MPF", "CH=1", "DISK2", nullptr, 1,
     "JOBLIST: SELECT 01 \\MPF.DIR\\PART1.MPF\r\n"},
    {"DISKS adds nothing", false, "PART1.MPF", "CH=1", "DISKS", nullptr, 1,
     "JOBLIST: SELECT 01 \\MPF.DIR\\PART1.MPF\r\n"},
    {"a wildcard is refused", false, "\\MPF.DIR\\*.MPF", "CH=1", "", nullptr, -5, ""},
    {"an unresolvable program is refused", false, "/MPF", "CH=1", "", nullptr, -5, ""},
    {"the channel is resolved first", false, "*.MPF", "NC=NC1", "", nullptr, -6, ""},
    {"machine switch needs a channel number", true, "PART1.MPF", "CH=7", "", nullptr, -6, ""},
};

TEST_F(SelectCommandTest, WritesExactlyTheDocumentedLine) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        // Set for each row, because the setting would otherwise carry over from the row before.
        gModuleSettings.MachineSwitchMode = c.machineSwitch ? 1 : 0;
        int16_t result = 0;
        EXPECT_EQ(Generate(c.program, c.channel, c.extra, c.comment, &result), c.bytes);
        EXPECT_EQ(result, c.result);
    }
    // Covers the whole table: the fixture starts with the tests off, so no row may have reached
    // the file service.
    EXPECT_TRUE(files.calls().empty()) << "no tests with the default setting";
}

TEST_F(SelectCommandTest, ThroughTheSessionInModeTwoOnly) {
    int16_t result = 0;
    // Mixes SELECT with a LOAD line to show that they share one file in job list order, and that
    // the first line's comment brings an extra line feed.
    std::string jobList = "SELECT PART1.MPF CH=3 #first\nLOAD X\nSELECT /MPF/B.MPF\n";
    EXPECT_EQ(Interpret(jobList, &result),
              "JOBLIST: SELECT 03 \\MPF.DIR\\PART1.MPF#first\r\n\r\n"
              "JOBLIST: LOAD \\MPF.DIR\\X\r\n"
              "JOBLIST: SELECT 01 \\MPF.DIR\\B.MPF\r\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(line_, 3);
    EXPECT_EQ(Interpret("SELECT A.MPF\nSELECT *.MPF\nSELECT B.MPF\n", &result),
              "JOBLIST: SELECT 01 \\MPF.DIR\\A.MPF\r\n");
    EXPECT_EQ(result, -5);
    EXPECT_EQ(line_, 2);
}

// One job list with the bytes it must produce and the queries it may cause, in order; an empty log
// means that nobody was asked.
struct TestedCase {
    const char* name;
    const char* jobList;
    const char* bytes;
    std::vector<std::string> ncLog;
    std::vector<std::string> fileLog;  // existence queries, "address name"
};

// The address under which the file service is asked about programs of \MPF.DIR.
const std::string kLocalMpf = "RX://domain/HD-NC/MPF.DIR";

TEST_F(SelectCommandTest, WithTestsOnTheChannelThenTheProgramIsAsked) {
    TestsOn();
    // Channels 1 and 4 are assigned, 2 is not, and 4 is the maximum, so 5 can be refused without a
    // read.
    Nc("NC1", 4, {{1, 1}, {2, 0}, {4, 1}});
    files.AddProgram(kLocalMpf, "A.MPF");
    files.AddProgram(kLocalMpf, "C.MPF");
    const std::string max = std::string("read NC1 ") + kMaxChannelsPath;
    // The order of the rows matters: they share one client, which binds NC1 and reads its maximum
    // only in the first row. The later logs hold channel reads alone, so a row moved to the front
    // would need those two entries. A channel that fails also leaves the file log without its
    // program, since the program is asked about second.
    const TestedCase cases[] = {
        {"assigned channel, existing program",
         "SELECT A.MPF CH=NC1,1\n",
         "JOBLIST: SELECT 01 \\MPF.DIR\\A.MPF\r\n",
         {"bind NC1", max, "read NC1 " + ChannelPath(1)},
         {kLocalMpf + " A.MPF"}},
        {"a channel not assigned keeps the line out; the next line goes on",
         "SELECT A.MPF CH=NC1,2\nSELECT C.MPF CH=NC1,4\n",
         "JOBLIST: SELECT 04 \\MPF.DIR\\C.MPF\r\n",
         {"read NC1 " + ChannelPath(2), "read NC1 " + ChannelPath(4)},
         {kLocalMpf + " C.MPF"}},
        {"a missing program keeps the line out",
         "SELECT B.MPF CH=NC1,1\n",
         "",
         {"read NC1 " + ChannelPath(1)},
         {kLocalMpf + " B.MPF"}},
        {"a channel above the maximum is refused without a read",
         "SELECT A.MPF CH=NC1,5\n",
         "",
         {},
         {}},
    };
    for (const TestedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ncLog.clear();
        // The fake keeps its calls for the whole test, so the number already there is remembered
        // and cut off below.
        size_t queriesBefore = files.calls().size();
        int16_t result = 0;
        EXPECT_EQ(Interpret(c.jobList, &result), c.bytes);
        // A line kept out does not stop the job; -7 is the result only when no line at all was
        // written.
        EXPECT_EQ(result, c.bytes[0] != '\0' ? 0 : -7);
        EXPECT_EQ(ncLog, c.ncLog);
        std::vector<std::string> queries = QueriedNames(files);
        queries.erase(queries.begin(), queries.begin() + queriesBefore);
        EXPECT_EQ(queries, c.fileLog);
    }
}

TEST_F(SelectCommandTest, NoTestsWithoutAClientOrWithTheDefaultSetting) {
    // Registered although it must not be asked, so that an unwanted query would appear in the log.
    Nc("NC1", 4, {});
    TestsOn();
    // Keeps the pointer while the loop swaps the setting between this client and null.
    NcVariableClient* client = gModuleSettings.VariableClient;
    struct Case {
        const char* name;
        int32_t skip;
        bool client;
    };
    // Each row leaves one of the two conditions unmet. Channel 9 is above the maximum of 4 and the
    // program does not exist, so the line can appear only if neither was tested.
    for (const Case& c : {Case{"default setting, client present", 1, true},
                          Case{"setting on, no client", 0, false}}) {
        SCOPED_TRACE(c.name);
        gModuleSettings.SkipExistenceCheck = c.skip;
        gModuleSettings.VariableClient = c.client ? client : nullptr;
        int16_t result = 0;
        EXPECT_EQ(Interpret("SELECT MISSING.MPF CH=NC1,9\n", &result),
                  "JOBLIST: SELECT 09 \\MPF.DIR\\MISSING.MPF\r\n");
        EXPECT_TRUE(ncLog.empty());
        EXPECT_TRUE(files.calls().empty());
    }
}

TEST_F(SelectCommandTest, AnEmptyNcNameAsksTheDefaultNc) {
    TestsOn();
    Nc("", 2, {{1, 1}});
    files.AddProgram(kLocalMpf, "A.MPF");
    int16_t result = 0;
    EXPECT_EQ(Interpret("SELECT A.MPF\n", &result), "JOBLIST: SELECT 01 \\MPF.DIR\\A.MPF\r\n");
    // Without a channel argument the line means channel 1 on the NC without a name, so the entries
    // are the binding, the maximum and the read of channel 1.
    EXPECT_EQ(ncLog, (std::vector<std::string>{"bind (default)",
                                               std::string("read (default) ") + kMaxChannelsPath,
                                               "read (default) " + ChannelPath(1)}));
}

}  // namespace
