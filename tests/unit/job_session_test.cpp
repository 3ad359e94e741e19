// The interpretation session: open, step and close calls, the line counter, the CommandFile path
// limit and what happens when the CommandFile cannot be written.
#include "joblist/job_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/text.h"
#include "platform/faults.h"
#include "scoped_module_settings.h"
#include "test_support.h"

namespace {

namespace faults = platform::faults;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// Drives one interpretation session through RunInterpretJob and checks the result code, the line
// counter and the number of open streams after each call. Call type 0 opens the job list and the
// CommandFile, 10 does a step and 11 closes. The session is global state, so the fixture closes it
// before and after each test. Injected faults stand in for failing reads, flushes and closes, and
// a plain test at the end checks the path function alone.
class JobSessionTest : public ::testing::Test {
  protected:
    // A session left open by an earlier test is closed first; the stream count is a usable
    // baseline just after that.
    void SetUp() override {
        RunInterpretJob(nullptr, 11, 0, "", directory_, "", &line_);
        faults::Reset();
        openBefore_ = faults::OpenStreamCount();
    }
    // Closes before it counts, so a test may end in the middle of a session.
    void TearDown() override {
        RunInterpretJob(nullptr, 11, 0, "", directory_, "", &line_);
        EXPECT_EQ(faults::OpenStreamCount(), openBefore_) << "a file was left open";
        faults::Reset();
    }
    int16_t Call(int16_t callType, const std::string& jobList = "", const char* name = "JOB") {
        return RunInterpretJob(nullptr, callType, 0, jobList.c_str(), directory_, name, &line_);
    }

    TemporaryFolder folder_;
    testing_support::ScopedModuleSettings settings_{folder_.path(), 1};
    char directory_[128] = "\\MPF.DIR";
    // Starts at -1 so that the 0 stored by an open call can be told from an untouched field.
    int16_t line_ = -1;
    int openBefore_ = 0;
};

TEST_F(JobSessionTest, EveryCallHandsBackTheLineCounter) {
    WriteFile(folder_.File("a.job"), "\n#c\n\n(x\n;y\n\n\n");
    EXPECT_EQ(Call(0, folder_.File("a.job")), 1);
    EXPECT_EQ(line_, 0);
    EXPECT_EQ(Call(10), 1);
    EXPECT_EQ(line_, 5);
    EXPECT_EQ(Call(10), -7);
    EXPECT_EQ(line_, 7);
    EXPECT_EQ(Call(10), -1);  // no session open: nothing changes
    EXPECT_EQ(line_, 7);
    EXPECT_EQ(Call(0, folder_.File("missing.job")), -2);
    EXPECT_EQ(line_, 7);
}

TEST_F(JobSessionTest, CommandFilePathOfExactly127CharactersFitsAndOneMoreFails) {
    WriteFile(folder_.File("a.job"), "");
    // The name fills what the folder, the separator and ".in" leave of 127 characters; the folder
    // path has to be short enough for that difference to stay above zero.
    size_t fixed = folder_.path().size() + strlen("/") + strlen(".in");
    std::string fits(127 - fixed, 'N');
    std::string tooLong(128 - fixed, 'N');
    EXPECT_EQ(Call(0, folder_.File("a.job"), fits.c_str()), 1);
    EXPECT_EQ(Call(10), -7);
    EXPECT_EQ(std::string(gJobSession.commandFilePath).size(), 127u);
    EXPECT_EQ(Call(0, folder_.File("a.job"), tooLong.c_str()), -3);
    EXPECT_EQ(std::string(gJobSession.commandFilePath).size(), 127u) << "old path kept";
}

TEST_F(JobSessionTest, OpenDuringASessionClosesTheOldFilesFirst) {
    // Six lines, one more than a step reads, so the session is still open when the second open
    // call comes.
    WriteFile(folder_.File("a.job"), "\n\n\n\n\n\n");
    EXPECT_EQ(Call(0, folder_.File("a.job")), 1);
    EXPECT_EQ(Call(10), 1);
    // The two streams are the job list and the CommandFile; a rise of 4 after the second open call
    // would mean that the old pair was left behind.
    EXPECT_EQ(faults::OpenStreamCount(), openBefore_ + 2);
    EXPECT_EQ(Call(0, folder_.File("a.job")), 1);
    EXPECT_EQ(faults::OpenStreamCount(), openBefore_ + 2);
    EXPECT_EQ(line_, 0);
}

TEST_F(JobSessionTest, CommandFileThatCannotBeOpenedClosesTheJobListAgain) {
    WriteFile(folder_.File("a.job"), "\n");
    gModuleSettings.TempDirectory[0] = '\0';
    // The folder nodir is never created, so opening the CommandFile fails after the job list is
    // already open.
    text::CopyBounded(gModuleSettings.TempDirectory, folder_.File("nodir").c_str());
    EXPECT_EQ(Call(0, folder_.File("a.job")), -3);
    EXPECT_EQ(faults::OpenStreamCount(), openBefore_);
}

// A CommandFile that could not be written completely must not be reported as a finished job.
TEST_F(JobSessionTest, FailedFlushOrCloseOfTheCommandFileIsReported) {
    const platform::FaultOperation operations[] = {platform::FaultOperation::Flush,
                                                   platform::FaultOperation::Close};
    for (platform::FaultOperation operation : operations) {
        SCOPED_TRACE(static_cast<int>(operation));
        WriteFile(folder_.File("a.job"), "\n");
        ASSERT_EQ(Call(0, folder_.File("a.job")), 1);
        faults::Reset();
        // The job list closes first and the CommandFile second, so close number 2 is the one to
        // fail; for a flush it is number 1.
        faults::FailNth(operation, operation == platform::FaultOperation::Close ? 2 : 1);
        EXPECT_EQ(Call(10), -3);
        EXPECT_EQ(line_, 1);
        faults::Reset();
    }
}

TEST_F(JobSessionTest, ReadErrorOnTheJobListCountsAsItsEnd) {
    WriteFile(folder_.File("a.job"), "\n\n");
    ASSERT_EQ(Call(0, folder_.File("a.job")), 1);
    // Two lines are there, but the first read fails: the counter stays at 0 and the call returns
    // -7, the same code as a normal end.
    faults::FailNth(platform::FaultOperation::Read, 1);
    EXPECT_EQ(Call(10), -7);
    EXPECT_EQ(line_, 0);
}

// The CommandFile path for a given TempDirectory: 127 characters fit, 128 are refused and leave
// the field as it was; the session's own path is the same function of its TempDirectory.
TEST(FormCommandFilePath, FitsAt127AndLeavesTheFieldAt128) {
    struct Case {
        const char* name;
        std::string tempDirectory;
        std::string commandFileName;
        bool fits;
    };
    const Case cases[] = {
        {"short", "c:\\tmp", "JOB", true},
        {"127 in all", std::string(120, 'd'), "JOB", true},  // 120 + "\\" + 3 + ".in"
        {"128 in all", std::string(121, 'd'), "JOB", false},
        {"name alone too long", "c:", std::string(122, 'n'), false},
        {"empty name", "c:\\tmp", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The eight bytes past the field keep their '#' unless the function writes too far, and
        // the empty string at the front shows whether a refused path changed the field.
        char path[kPathFieldSize + 8];
        memset(path, '#', sizeof path);
        path[0] = '\0';
        bool fits = FormCommandFilePath(c.tempDirectory.c_str(), c.commandFileName.c_str(), path);
        EXPECT_EQ(fits, c.fits);
        std::string expected = c.fits ? c.tempDirectory + "\\" + c.commandFileName + ".in" : "";
        EXPECT_EQ(std::string(path), expected);
        EXPECT_EQ(std::string(path + kPathFieldSize, 8), "########");

        // No fixture restores the settings here, so each round does it itself. EXPECT checks do
        // not leave the loop, so the restoring line is reached after a failed comparison too.
        ModuleSettings saved = gModuleSettings;
        text::CopyBounded(gModuleSettings.TempDirectory, c.tempDirectory.c_str());
        char sessionPath[kPathFieldSize] = "";
        EXPECT_EQ(BuildCommandFilePath(c.commandFileName.c_str(), sessionPath), c.fits);
        EXPECT_EQ(std::string(sessionPath), expected);
        gModuleSettings = saved;
    }
}

}  // namespace
