// Start-up when the NC variable client cannot be allocated: no client, and SELECT lines are then
// written without the channel check that the settings ask for.
#include <gtest/gtest.h>

#include <string>

#include "joblist/job_session.h"
#include "module/startup.h"
#include "ncvar/nc_variable_client.h"
#include "platform/faults.h"
#include "platform/posix/posix_seams.h"
#include "test_support.h"

namespace {

using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

namespace faults = platform::faults;
using platform::FaultOperation;

class ClientAllocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests on: IgnoreMissingProgramAndChan 1 asks for the channel check.
        WriteFile(folder_.File("tav.ini"),
                  "[Program]\r\nIgnoreMissingProgramAndChan=1\r\n"
                  "[DIRECTORIES]\r\nTempDir=" +
                      folder_.path() + "\r\n");
        WriteFile(folder_.File("NetNames.ini"), "[own]\r\nowner=P\r\n");  // no channel menu
        WriteFile(folder_.File("a.job"), "SELECT /MPF/P1.MPF CH=NC1,2 DISK\r\n");
        setenv(platform::kProfileDirectoryVariable, folder_.path().c_str(), 1);
        faults::Reset();
    }
    void TearDown() override {
        faults::Reset();
        unsetenv(platform::kProfileDirectoryVariable);
    }

    // The CommandFile of a mode-2 session over a.job, between a start-up and a shutdown.
    std::string SelectRun(NcVariableClient** clientAfterStartup) {
        ModuleStartup();
        *clientAfterStartup = gModuleSettings.VariableClient;
        EXPECT_EQ(gModuleSettings.SkipExistenceCheck, 0);
        char directory[128] = "\\MPF.DIR";
        int16_t line = 0;
        std::string jobList = folder_.File("a.job");
        EXPECT_EQ(RunInterpretJob(nullptr, 0, 2, jobList.c_str(), directory, "SEL", &line), 1);
        int16_t result = RunInterpretJob(nullptr, 10, 2, "", directory, "", &line);
        EXPECT_TRUE(result == 0 || result == -7) << result;
        EXPECT_EQ(ModuleShutdown(), 1);
        EXPECT_EQ(gModuleSettings.VariableClient, nullptr);
        return FileContent(folder_.File("SEL.in"));
    }

    TemporaryFolder folder_;
};

TEST_F(ClientAllocationTest, FailedAllocationLeavesNoClientAndSelectSkipsTheChannelCheck) {
    faults::FailNth(FaultOperation::ClientAllocation, 1);
    NcVariableClient* client = reinterpret_cast<NcVariableClient*>(1);
    EXPECT_EQ(SelectRun(&client), "JOBLIST: SELECT 02 \\MPF.DIR\\P1.MPF DISK\r\n");
    EXPECT_EQ(client, nullptr);
    EXPECT_EQ(faults::OperationCount(FaultOperation::ClientAllocation), 1);
}

// The contrast that makes the first test mean something: with a client, the check runs and
// finds no NC variable service for NC1, so the line is left out.
TEST_F(ClientAllocationTest, WithAClientTheUnassignedChannelLeavesTheLineOut) {
    NcVariableClient* client = nullptr;
    EXPECT_EQ(SelectRun(&client), "");
    EXPECT_NE(client, nullptr);
    // The one allocation of start-up, and no fault planned.
    EXPECT_EQ(faults::OperationCount(FaultOperation::ClientAllocation), 1);
}

}  // namespace
