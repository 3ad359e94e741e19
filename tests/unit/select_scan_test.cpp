// The select scan: which SELECT lines reach the new CommandFile, the exact bytes, the results and
// the line counter, and how the scan shares the CommandFile with the interpretation session.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "joblist/job_session.h"
#include "joblist/select_scan.h"
#include "platform/faults.h"
#include "scoped_module_settings.h"
#include "test_support.h"

namespace {

namespace faults = platform::faults;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// Runs the select scan over small job lists and compares its result, its line counter and the
// bytes of the CommandFile. Scan writes the list and starts the scan, and Output reads back the
// file named after the scan. The table covers which lines are written and what stops a scan, and
// the tests after it cover path limits, failing files and the CommandFile shared with the
// interpretation session. Injected faults and the session are global state, so the fixture clears
// them around each test.
class SelectScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        faults::Reset();
        openBefore_ = faults::OpenStreamCount();
    }
    void TearDown() override {
        char directory[128] = "";
        // Ends what a test left in the session before the streams are counted, as the session may
        // still hold the CommandFile open.
        RunInterpretJob(nullptr, 11, 0, "", directory, "", &line_);
        EXPECT_EQ(faults::OpenStreamCount(), openBefore_) << "a file was left open";
        // Comes last so that a fault a test set up cannot reach the next one.
        faults::Reset();
    }
    int16_t Scan(const std::string& jobList, const char* workpiece, const char* name = "SCAN") {
        WriteFile(folder_.File("a.job"), jobList);
        // The scan gets this writable copy, which the tests can pass again in a direct call.
        text::CopyBounded(workpiece_, workpiece);
        return RunSelectScan(folder_.File("a.job").c_str(), workpiece_, name, &line_);
    }
    std::string Output(const char* name = "SCAN") {
        return FileContent(folder_.File(std::string(name) + ".in"));
    }

    // Declared before settings_, whose initializer needs the path of the folder.
    TemporaryFolder folder_;
    testing_support::ScopedModuleSettings settings_{folder_.path(), 1};
    // Larger than the limit of 127 characters, so that a directory that is too long arrives uncut.
    char workpiece_[300] = "";
    int16_t line_ = -99;
    int openBefore_ = 0;
};

struct ScanCase {
    const char* name;
    bool machineSwitch;
    const char* jobList;
    const char* workpiece;
    int16_t result;
    // Lines read, blank and skipped ones included; after a stop it is the number of the line that
    // caused it.
    int16_t line;
    const char* bytes;
};

// A SELECT is written when its directory equals the workpiece directory, case aside. In the list
// with OTHER, MPF and SHAFT only the third line matches, yet the counter is 3. Lines are checked
// before they are compared, so a wildcard in another directory still stops the scan with -5. What
// was written before a stop stays in the file, and -7 means the end was reached without a match.
const ScanCase kScanCases[] = {
    {"the documented line: comment and its own line feed", false,
     "SELECT /WKS/SHAFT/SHAFT.MPF CH=1 #main\n", "\\WKS.DIR\\SHAFT.WPD", 0, 1,
     "JOBLIST: SELECT 01 \\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF#main\r\n\r\n"},
    {"machine switch: the NC, never the comment", true,
     "SELECT /WKS/SHAFT/SHAFT.MPF CH=NC1,1 #main\n", "\\WKS.DIR\\SHAFT.WPD", 0, 1,
     "JOBLIST: SELECT 01 \\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF -NC=NC1\r\n"},
    {"no NC name outside machine switch, no DISK ever", false,
     "SELECT /WKS/SHAFT/SHAFT.MPF CH=NC1,4 DISK\n", "\\WKS.DIR\\SHAFT.WPD", 0, 1,
     "JOBLIST: SELECT 04 \\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF\r\n"},
    {"directories compared without regard to case", false, "SELECT /WKS/SHAFT/SHAFT.MPF CH=100\n",
     "\\wks.dir\\shaft.wpd", 0, 1, "JOBLIST: SELECT 100 \\WKS.DIR\\SHAFT.WPD\\SHAFT.MPF\r\n"},
    {"a bare name always matches", false, "select a.mpf ch=7\n", "\\wks.dir\\shaft.wpd", 0, 1,
     "JOBLIST: SELECT 07 \\WKS.DIR\\SHAFT.WPD\\A.MPF\r\n"},
    {"programs of other directories are left out", false,
     "SELECT /WKS/OTHER/A.MPF CH=1\nSELECT /MPF/B.MPF\nSELECT /WKS/SHAFT/C.MPF CH=2\n",
     "\\WKS.DIR\\SHAFT.WPD", 0, 3, "JOBLIST: SELECT 02 \\WKS.DIR\\SHAFT.WPD\\C.MPF\r\n"},
    {"nothing matches: -7 and an empty file", false, "SELECT /WKS/OTHER/A.MPF CH=1\n",
     "\\WKS.DIR\\SHAFT.WPD", -7, 1, ""},
    {"no SELECT lines: -7", false, "LOAD /WKS/SHAFT/A.MPF\n\n#x\n", "\\WKS.DIR\\SHAFT.WPD", -7, 3,
     ""},
    {"an empty job list: -7", false, "", "\\WKS.DIR\\SHAFT.WPD", -7, 0, ""},
    {"LOAD and COPY lines are only classified", false,
     "LOAD *.MPF NC=UNKNOWN\nCOPY /X CH=\nSELECT A.MPF\n", "\\WKS.DIR\\SHAFT.WPD", 0, 3,
     "JOBLIST: SELECT 01 \\WKS.DIR\\SHAFT.WPD\\A.MPF\r\n"},
    {"a wildcard stops the scan, even in another directory", false,
     "SELECT A.MPF\nSELECT /WKS/OTHER/*.MPF\nSELECT B.MPF\n", "\\WKS.DIR\\SHAFT.WPD", -5, 2,
     "JOBLIST: SELECT 01 \\WKS.DIR\\SHAFT.WPD\\A.MPF\r\n"},
    {"an unresolvable channel stops the scan before the program", false, "\nSELECT *.MPF NC=NC1\n",
     "\\WKS.DIR\\SHAFT.WPD", -6, 2, ""},
    {"a bad program stops the scan", false, "SELECT /MPF CH=1\n", "\\WKS.DIR\\SHAFT.WPD", -5, 1,
     ""},
    {"not a command stops the scan", false, "SELECT A.MPF\nMOVE A.MPF\nSELECT B.MPF\n",
     "\\WKS.DIR\\SHAFT.WPD", -4, 2, "JOBLIST: SELECT 01 \\WKS.DIR\\SHAFT.WPD\\A.MPF\r\n"},
    {"a command word alone stops the scan", false, "LOAD\n", "\\WKS.DIR\\SHAFT.WPD", -5, 1, ""},
};

// The scan handles a whole list in one call, so unlike the session it has no result 1 that asks
// for another call.
TEST_F(SelectScanTest, WritesTheMatchingSelectsAndNeverReturnsOne) {
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(c.name);
        gModuleSettings.MachineSwitchMode = c.machineSwitch ? 1 : 0;
        EXPECT_EQ(Scan(c.jobList, c.workpiece), c.result);
        EXPECT_EQ(line_, c.line);
        EXPECT_EQ(Output(), c.bytes);
        // Checked after each row, because the scan has to close both its files on refusals too.
        EXPECT_EQ(faults::OpenStreamCount(), openBefore_);
    }
}

TEST_F(SelectScanTest, AWorkpieceDirectoryOver127CharactersFailsAtTheFirstSelect) {
    // 127 characters, the longest directory accepted; the next string is one longer.
    std::string fits = "\\" + std::string(126, 'W');
    std::string tooLong = "\\" + std::string(127, 'W');
    EXPECT_EQ(Scan("LOAD A.MPF\nSELECT A.MPF\n", fits.c_str()), 0);
    EXPECT_EQ(Output(), "JOBLIST: SELECT 01 " + fits + "\\A.MPF\r\n");
    EXPECT_EQ(Scan("LOAD A.MPF\nSELECT /WKS/X/A.MPF\n", tooLong.c_str()), -5);
    EXPECT_EQ(line_, 2);
    EXPECT_EQ(Output(), "");
}

TEST_F(SelectScanTest, FilesThatCannotBeOpenedKeepTheCounter) {
    // Leaves the counter at 3, a value the failing calls below must hand back unchanged.
    EXPECT_EQ(Scan("\n\nSELECT /WKS/X/A.MPF\n", "\\WKS.DIR\\Y.WPD"), -7);
    EXPECT_EQ(line_, 3);
    std::string path = gJobSession.commandFilePath;

    // Reset so that the 3 expected next can only come from the scan, not from the call before.
    line_ = -99;
    EXPECT_EQ(RunSelectScan(folder_.File("missing.job").c_str(), workpiece_, "OTHER", &line_), -2);
    EXPECT_EQ(line_, 3);
    EXPECT_EQ(gJobSession.commandFilePath, path) << "nothing was built";

    // The name fills the path to 128 characters: a folder of 20 gives a fixed part of 24 and a
    // name of 104.
    size_t fixed = folder_.path().size() + strlen("/") + strlen(".in");
    std::string tooLong(128 - fixed, 'N');
    line_ = -99;
    EXPECT_EQ(Scan("SELECT A.MPF\n", "\\X", tooLong.c_str()), -3);
    EXPECT_EQ(line_, 3);
    EXPECT_EQ(gJobSession.commandFilePath, path) << "a path that does not fit is not cut";

    // The job list is the first file opened, so the second failure point hits the CommandFile.
    faults::FailNth(platform::FaultOperation::Open, 2);  // the CommandFile
    EXPECT_EQ(Scan("SELECT A.MPF\n", "\\X"), -3);
    EXPECT_EQ(line_, 3);
}

TEST_F(SelectScanTest, AWriteErrorIsNotReportedAsSuccess) {
    faults::FailNth(platform::FaultOperation::Write, 1, true);
    EXPECT_EQ(Scan("SELECT A.MPF\n", "\\X"), -3);
    // The counter is 1 because the line was read before its output failed.
    EXPECT_EQ(line_, 1);
}

TEST_F(SelectScanTest, SharesTheCommandFileButNotTheLineCounterWithTheSession) {
    char directory[128] = "\\MPF.DIR";
    WriteFile(folder_.File("session.job"), "\n\n");
    std::string session = folder_.File("session.job");
    int16_t sessionLine = 0;
    ASSERT_EQ(RunInterpretJob(nullptr, 0, 2, session.c_str(), directory, "JOB", &sessionLine), 1);
    // Two blank lines produce no command, hence -7, but they set the session's counter to 2 for
    // the comparison below.
    ASSERT_EQ(RunInterpretJob(nullptr, 10, 2, "", directory, "", &sessionLine), -7);
    EXPECT_EQ(sessionLine, 2);

    EXPECT_EQ(Scan("SELECT A.MPF CH=3\n", "\\X"), 0);
    EXPECT_EQ(line_, 1);
    // The scan read one line and reported 1, so a shared counter would not be 2 any more.
    EXPECT_EQ(gJobSession.lineCounter, 2) << "the scan counts on its own";

    // An append call after the scan writes into the scan's CommandFile, whatever name it gets.
    WriteFile(session, "SELECT B.MPF\n");
    // The name "JOB" has no effect in this call: the line for B.MPF lands in the scan's file
    // behind A.MPF, and JOB.in stays empty.
    ASSERT_EQ(RunInterpretJob(nullptr, 7, 2, session.c_str(), directory, "JOB", &sessionLine), 1);
    ASSERT_EQ(RunInterpretJob(nullptr, 10, 2, "", directory, "", &sessionLine), 0);
    EXPECT_EQ(Output(),
              "JOBLIST: SELECT 03 \\X\\A.MPF\r\n"
              "JOBLIST: SELECT 01 \\MPF.DIR\\B.MPF\r\n");
    EXPECT_EQ(FileContent(folder_.File("JOB.in")), "");
}

}  // namespace
