// The fused path of the common line shape against the passes: for each job list and settings the
// two give the same calls, line numbers, CommandFile bytes, default directory and service calls,
// and the fused path takes the lines of the common shape (and only those), so that a change that
// quietly leaves it to the passes shows here and not only in a benchmark. Faults: each write made
// to fail, and the process made to die after each operation, with the same outcome both ways.
#include "joblist/fused_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host_file_service.h"
#include "joblist/job_observer.h"
#include "joblist/job_session.h"
#include "platform/faults.h"
#include "scoped_module_settings.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

namespace faults = platform::faults;
using namespace std::string_literals;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

enum class Service { kNone, kFake };

struct Row {
    const char* name;
    std::string jobList;
    int fusedLines;  // how many of the job list's lines the fused path handles
    int16_t mode = 0;
    int skipExistenceCheck = 1;
    bool machineSwitch = false;
    Service service = Service::kFake;
    std::string directory = "\\mpf.dir";
};

struct Outcome {
    std::vector<int> calls;  // result, then line number, of each call
    std::string commandFile;
    std::string directory;
    std::vector<testing_support::ServiceCall> serviceCalls;
    int fusedLines = 0;
};

class FusedLineTest : public ::testing::Test {
  protected:
    void TearDown() override {
        RunInterpretJob(nullptr, 11, 0, "", nullptr, "", nullptr);
        gFusedLines.enabled = true;
        faults::Reset();
    }

    // One session over the row's job list; `fault` plans the seam's fault before it starts.
    template <typename Fault>
    Outcome Run(const Row& row, bool fused, Fault fault) {
        testing_support::ScopedModuleSettings settings(folder_.path(), row.skipExistenceCheck);
        gModuleSettings.MachineSwitchMode = row.machineSwitch ? 1 : 0;
        WriteFile(folder_.File("fused.job"), row.jobList);
        remove(folder_.File("FUSED.in").c_str());
        testing_support::FakeHostFileService fake;
        HostFileService* service = row.service == Service::kFake ? &fake : nullptr;
        std::vector<char> directory(row.directory.begin(), row.directory.end());
        directory.push_back('\0');

        gFusedLines.enabled = fused;
        faults::Reset();
        fault();
        int16_t line = -1;
        std::string jobList = folder_.File("fused.job");
        int16_t result = RunInterpretJob(service, 0, row.mode, jobList.c_str(), directory.data(),
                                         "FUSED", &line);
        Outcome outcome;
        outcome.calls = {result, line};
        while (result == JOB_DONE) {
            result =
                RunInterpretJob(service, JOB_CALL_STEP, row.mode, "", directory.data(), "", &line);
            outcome.calls.insert(outcome.calls.end(), {result, line});
        }
        faults::Reset();
        outcome.commandFile = FileContent(folder_.File("FUSED.in"));
        outcome.directory = directory.data();
        outcome.serviceCalls = fake.calls();
        outcome.fusedLines = gFusedLines.handled;
        gFusedLines.enabled = true;
        return outcome;
    }
    Outcome Run(const Row& row, bool fused) {
        return Run(row, fused, [] {});
    }

    static void ExpectSame(const Outcome& fused, const Outcome& passes, const std::string& what) {
        EXPECT_EQ(fused.calls, passes.calls) << what;
        EXPECT_EQ(fused.commandFile, passes.commandFile) << what;
        EXPECT_EQ(fused.directory, passes.directory) << what;
        EXPECT_EQ(fused.serviceCalls, passes.serviceCalls) << what;
        EXPECT_EQ(passes.fusedLines, 0) << what;
    }

    TemporaryFolder folder_;
};

const std::string kBenchLines =
    "LOAD /MPF/PART00000.MPF #part 0 of the shift\r\n"
    "copy /WKS/SHAFT/SH00001.MPF NC=NC1 ; old target\r\n";

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST_F(FusedLineTest, TakesTheCommonShapeAndGivesThePassesBytes) {
    const Row rows[] = {
        {"the benchmark's lines", kBenchLines, 2},
        {"bare names, the directory upper-cased in place",
         "LOAD part1.mpf\ncopy Part2.MPF * DISK #copy it\nLOAD P3 (remark\n", 3},
        {"a directory from the host with a line feed", "LOAD P1.MPF #c\n", 1, 0, 1, false,
         Service::kFake, "\\mpf\nx"},
        {"lines without a command", "\n   \t\n# only a comment\n(remark\n;remark\n\r\n", 6},
        {"SELECT lines outside select mode", "SELECT /WKS/W/P.MPF CH=1 DISK #s\n", 1},
        {"SELECT lines in select mode are the passes'", "LOAD /MPF/A\nSELECT /WKS/W/P.MPF CH=1\n",
         1, JOB_MODE_SELECT},
        {"cuts after the program",
         "LOAD /MPF/A#c(r\nLOAD /MPF/B ; r #c\nCOPY /MPF/C X Y Z W #c;r\n"
         "LOAD /MPF/D\t#\t\r\nLOAD /MPF/E #a#b\nLOAD /MPF/F(\n",
         6},
        {"separators of one kind",
         "LOAD \\MPF\\A.MPF\nLOAD /A/B/C/D.MPF\nLOAD //X\nLOAD /A/\n"
         "LOAD /CUSTOM.X/P\nLOAD /OLDWKS/W.WPD/P\n",
         6},
        {"both kinds of separator are the passes'", "LOAD /A\\B/C\nLOAD \\A/B\\C\nLOAD /A/B/C\\D\n",
         0},
        {"wildcards are the passes'", "LOAD /MPF/*.MPF\nCOPY *.MPF\n", 0},
        {"odd bytes are the passes'", "LOAD /MPF/A\rB #x\nLOAD /MPF/D\0E #x\nLOAD /MPF/C #x\ry\n"s,
         1},
        {"a program argument over 125 characters",
         "LOAD /MPF/" + std::string(120, 'P') + "\nLOAD /MPF/" + std::string(121, 'P') + "\n", 1},
        {"a component over 36 characters",
         "LOAD /" + std::string(36, 'A') + "/P\nLOAD /" + std::string(37, 'A') + "/P\n", 1},
        {"a bare name over 32 characters",
         "LOAD " + std::string(32, 'N') + "\nLOAD " + std::string(33, 'N') + "\n", 1},
        {"a default directory of 128 characters", "LOAD P.MPF\n", 0, 0, 1, false, Service::kFake,
         std::string(128, 'D')},
        {"a command word alone, or no command", "LOAD /MPF/A\nLOAD\n", 1},
        {"not a command", "MOVE /MPF/A\n", 0},
        {"a line longer than one read", "LOAD /MPF/" + std::string(600, 'Q') + "\n", 0},
        {"machine switch is the passes'", kBenchLines, 0, 0, 1, true},
        {"unload runs are the passes'", kBenchLines, 0, JOB_MODE_UNLOAD},
        {"existence tests that ask the service are the passes'", kBenchLines, 0, 0, 0},
        {"existence tests without a service", kBenchLines, 2, 0, 0, false, Service::kNone},
    };
    for (const Row& row : rows) {
        Outcome fused = Run(row, true);
        ExpectSame(fused, Run(row, false), row.name);
        EXPECT_EQ(fused.fusedLines, row.fusedLines) << row.name;
    }
}

TEST_F(FusedLineTest, LinesAtTheEndsOfTheStreamBuffersTakeItToo) {
    // About 28 KiB read and 33 KiB written: lines cross the end of the read buffer, and command
    // lines meet the end of the write buffer with too little room left.
    for (int padding = 0; padding < 64; padding += 5) {
        std::string what = std::to_string(padding) + " characters before";
        Row row{"600 lines", "#" + std::string(padding, '-') + "\n" + Repeated(kBenchLines, 300),
                601};
        Outcome fused = Run(row, true);
        ExpectSame(fused, Run(row, false), what);
        EXPECT_EQ(fused.fusedLines, row.fusedLines) << what;
    }
}

TEST_F(FusedLineTest, AnObserverLeavesEveryLineToThePasses) {
    JobObserver observer;
    gJobObserver = &observer;
    Outcome observed = Run({"observed", kBenchLines, 0}, true);
    gJobObserver = nullptr;
    EXPECT_EQ(observed.fusedLines, 0);
    EXPECT_EQ(observed.commandFile, Run({"not observed", kBenchLines, 0}, true).commandFile);
}

TEST_F(FusedLineTest, FaultsGiveTheSameOutcome) {
    // Command lines on both sides of the write buffer's end, so the faults meet both ways of
    // writing a line.
    Row row{"faults", Repeated(kBenchLines + "LOAD p.mpf\n\n", 60), 0};
    for (int nth = 1; nth <= 200; nth += 7) {
        std::string what = "write " + std::to_string(nth) + " fails";
        auto failWrite = [nth] { faults::FailNth(platform::FaultOperation::Write, nth); };
        ExpectSame(Run(row, true, failWrite), Run(row, false, failWrite), what);
    }
    for (int operations = 0; operations <= 200; operations += 9) {
        std::string what = "the process dies after " + std::to_string(operations);
        auto crash = [operations] { faults::CrashAfter(operations); };
        ExpectSame(Run(row, true, crash), Run(row, false, crash), what);
    }
}

}  // namespace
