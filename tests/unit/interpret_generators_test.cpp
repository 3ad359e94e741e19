// Whole job lists through the interpretation session into the LOAD/COPY and UNLOAD generators:
// the CommandFile bytes, the final result and line number, and the file-service calls.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "channels/channel_types.h"
#include "common/text.h"
#include "fake_host_file_service.h"
#include "joblist/job_session.h"
#include "scoped_module_settings.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

using testing_support::FakeHostFileService;
using testing_support::FileContent;
using testing_support::ServiceCall;
using testing_support::TemporaryFolder;

// Runs whole job lists through RunInterpretJob and compares the command file, the last result, the
// line number and the service calls with a table. Interpret writes the list to a temporary folder,
// opens a session on it and steps until the session ends. The settings and the connection list are
// globals, so they must be set before the session is opened.
constexpr const char* kLocalMpf = "RX://domain/HD-NC/MPF.DIR";

struct JobCase {
    const char* name;
    int16_t machineSwitch;
    int32_t skipExistenceCheck;
    int16_t mode;
    const char* jobList;
    std::vector<const char*> existing;  // programs in \MPF.DIR
    const char* listing;                // what a listing of \MPF.DIR writes
    std::vector<const char*> connections;
    int16_t result;
    int16_t lineNumber;
    const char* commandFile;
    std::vector<std::string> calls;  // operation and flags of each call
};

// Used for a load run and an unload run, which treat the listing differently: the load run writes
// A.MPF without its " - 1" and leaves out B.JOB, while the unload run writes both entries as
// listed. The text after ; is dropped but #keep is carried over. SELECT writes nothing in either
// run, yet its line is counted, hence line number 5.
const char* const kMixedJob =
    "LOAD /MPF/PART1.MPF\n"
    "copy part2.mpf nc=nc9 #keep\n"
    "\n"
    "load /mpf/*.mpf ; all of them\n"
    "SELECT /MPF/P.MPF CH=1\n";

// clang-format off
const JobCase kJobCases[] = {
    {"LOAD and COPY, explicit, bare and listed", 0, 1, 0, kMixedJob, {},
     "\\MPF.DIR\\A.MPF - 1\n\\MPF.DIR\\B.JOB - 2\n", {}, 0, 5,
     "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF\r\n"
     "JOBLIST: COPY \\MPF.DIR\\PART2.MPF -m#keep\r\n\r\n"
     "JOBLIST: LOAD \\MPF.DIR\\A.MPF\r\n",
     {"FindProgramsSingleNc 4201"}},
    {"unload run of the same job list", 0, 1, 3, kMixedJob, {},
     "\\MPF.DIR\\A.MPF - 1\n\\MPF.DIR\\B.JOB - 2\n", {}, 0, 5,
     "JOBLIST: UNLOAD \\MPF.DIR\\PART1.MPF\r\n"
     "JOBLIST: UNLOAD \\MPF.DIR\\PART2.MPF#keep\r\n\r\n"
     "JOBLIST: UNLOAD \\MPF.DIR\\A.MPF - 1\r\n"
     "JOBLIST: UNLOAD \\MPF.DIR\\B.JOB - 2\r\n",
     {"FindProgramsSingleNc 4101"}},
    {"bad program ends the session at its line", 0, 1, 0,
     "LOAD /MPF/P1.MPF\nLOAD /P2.MPF\nLOAD /MPF/P3.MPF\n", {}, "", {}, -5, 2,
     "JOBLIST: LOAD \\MPF.DIR\\P1.MPF\r\n", {}},
    {"missing programs are left out", 0, 0, 0,
     "LOAD /MPF/GONE.MPF\nCOPY /MPF/HERE.MPF\n", {"HERE.MPF"}, "", {}, 0, 2,
     "JOBLIST: COPY \\MPF.DIR\\HERE.MPF -m\r\n",
     {"FindPrograms 0", "FindPrograms 0"}},
    {"nothing found leaves an empty CommandFile", 0, 0, 3,
     "LOAD /MPF/GONE.MPF\n", {}, "", {}, -7, 1, "", {"FindPrograms 0"}},
    {"unresolvable channel in machine-switch mode", 1, 1, 0,
     "LOAD /MPF/P1.MPF\nLOAD /MPF/P1.MPF CG=NOWHERE\n", {}, "", {}, -6, 2,
     "JOBLIST: LOAD \\MPF.DIR\\P1.MPF\r\n", {}},
    {"machine switch: wildcard COPY to every NC", 1, 1, 0,
     "COPY /MPF/*.MPF *\nLOAD /MPF/P1.MPF NC=NC2 #x\n", {}, "A\nB\n", {"NC1", "NC2"}, 0, 2,
     "JOBLIST: COPY A -m -NC=NC1\r\nJOBLIST: COPY A -m -NC=NC2\r\n"
     "JOBLIST: COPY B -m -NC=NC1\r\nJOBLIST: COPY B -m -NC=NC2\r\n"
     "JOBLIST: LOAD \\MPF.DIR\\P1.MPF -NC=NC2\r\n",
     {"FindPrograms 4201"}},
    {"machine switch: unload run lists each NC", 1, 1, 3,
     "COPY /MPF/*.MPF *\n", {}, "A\n", {"NC1", "NC2"}, 0, 1,
     "JOBLIST: UNLOAD A -NC=NC1\r\nJOBLIST: UNLOAD A -NC=NC2\r\n",
     {"FindPrograms 4101", "FindPrograms 4101"}},
};
// clang-format on

class InterpretJobFixture : public ::testing::Test {
  protected:
    void SetUp() override { savedConnections_ = gConnectionList; }
    void TearDown() override {
        // The session lives on between calls and belongs to no object here, so it has to be closed
        // explicitly. This is done while folder_ and settings_ still exist, as members are
        // destroyed only after TearDown.
        RunInterpretJob(nullptr, JOB_CALL_CLOSE_MIN, 0, nullptr, nullptr, nullptr, nullptr);
        gConnectionList = savedConnections_;
    }

    // Opens, steps until the session ends, and hands back the last result.
    int16_t Interpret(HostFileService* service, int16_t mode, const char* jobList,
                      char* defaultDirectory, int16_t* lineNumber) {
        std::string jobListPath = folder_.File("job.lst");
        testing_support::WriteFile(jobListPath, jobList);
        // Only the opening call gets the job list path and the job name; the steps pass null for
        // both.
        int16_t result = RunInterpretJob(service, 0, mode, jobListPath.c_str(), defaultDirectory,
                                         "JOB1", lineNumber);
        // The limit keeps a session that never ends from hanging the test; JOB_DONE is then handed
        // back as the last result.
        for (int calls = 0; result == JOB_DONE && calls < 100; ++calls) {
            result = RunInterpretJob(service, JOB_CALL_STEP, mode, nullptr, defaultDirectory,
                                     nullptr, lineNumber);
        }
        return result;
    }
    // The file is named after the job name "JOB1" that Interpret passes on opening.
    std::string CommandFileBytes() const { return FileContent(folder_.File("JOB1.in")); }

    // Must be declared before settings_, whose initializer uses its path.
    TemporaryFolder folder_;
    testing_support::ScopedModuleSettings settings_{folder_.path(), 0,
                                                    testing_support::ListingFile::InTempDirectory};

  private:
    ConnectionList savedConnections_;
};

TEST_F(InterpretJobFixture, JobListsEndToEnd) {
    for (const JobCase& c : kJobCases) {
        SCOPED_TRACE(c.name);
        gModuleSettings.MachineSwitchMode = c.machineSwitch;
        gModuleSettings.SkipExistenceCheck = c.skipExistenceCheck;
        // Names are appended at count, so the list has to start empty or the NCs of the case
        // before would remain.
        gConnectionList = ConnectionList{};
        for (const char* name : c.connections)
            text::CopyBounded(gConnectionList.names[gConnectionList.count++], name);
        FakeHostFileService service;
        for (const char* program : c.existing)
            service.AddProgram(kLocalMpf, program);
        service.SetListing(kLocalMpf, c.listing);
        // The unload run with the machine switch lists every connected NC, so both NC addresses
        // need a listing: entry A then gives one UNLOAD line for NC1 and one for NC2.
        service.SetListing("RX://domain/NET:NC1/MPF.DIR", c.listing);
        service.SetListing("RX://domain/NET:NC2/MPF.DIR", c.listing);

        // A writable array, made anew for each case, because the session changes the directory to
        // upper case in place.
        char defaultDirectory[] = "\\mpf.dir";
        // No case expects -100, so a line number that was never set is noticed.
        int16_t lineNumber = -100;
        EXPECT_EQ(Interpret(&service, c.mode, c.jobList, defaultDirectory, &lineNumber), c.result);
        EXPECT_EQ(lineNumber, c.lineNumber);
        EXPECT_EQ(CommandFileBytes(), c.commandFile);
        std::vector<std::string> calls;
        for (const ServiceCall& call : service.calls()) {
            std::ostringstream text;
            // Flags are written in hex without a prefix, so 0x4201 reads "FindProgramsSingleNc
            // 4201".
            text << call.operation << " " << std::hex << call.flags;
            calls.push_back(text.str());
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(service.forbiddenCalls(), 0);
    }
}

// The job list's bare names resolve in the caller's directory, which is left in upper case.
TEST_F(InterpretJobFixture, BareNameUpperCasesTheHostsDirectory) {
    gModuleSettings.SkipExistenceCheck = 1;
    char defaultDirectory[] = "\\wks.dir\\shaft.wpd";
    int16_t lineNumber = 0;
    // A null service is enough here: the existence check is off, and a name without a wildcard
    // needs no listing.
    EXPECT_EQ(Interpret(nullptr, 0, "load shaft.mpf\n", defaultDirectory, &lineNumber), JOB_END);
    EXPECT_STREQ(defaultDirectory, "\\WKS.DIR\\SHAFT.WPD");
    EXPECT_EQ(CommandFileBytes(), "JOBLIST: LOAD \\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF\r\n");
}

}  // namespace
