// Every file operation of a whole interpretation session made to fail in turn, the first call,
// then the second and so on until no fault is left to inject: the result is one of the documented
// codes, no file stays open, and the CommandFile holds what was written before the fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "common/text.h"
#include "fake_host_file_service.h"
#include "joblist/job_session.h"
#include "platform/faults.h"
#include "platform/stream.h"
#include "scoped_module_settings.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

using platform::FaultOperation;
using testing_support::AnsiOf;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;
namespace faults = platform::faults;

// Seven lines, so two step calls; one wildcard, whose listing the library reads back.
const char* const kJobList =
    "LOAD /MPF/PART1.MPF #first\n"
    "COPY PART2.MPF\n"
    "LOAD /MPF/*.MPF\n"
    "\n"
    "COPY /WKS/W/P3.MPF\n"
    "LOAD A1.MPF\n"
    "SELECT A1.MPF CH=1\n";

const char* const kListedLines =
    "JOBLIST: LOAD \\MPF.DIR\\A.MPF\r\n"
    "JOBLIST: LOAD \\MPF.DIR\\B.MPF#b\r\n";

const std::string kComplete = std::string(
                                  "JOBLIST: LOAD \\MPF.DIR\\PART1.MPF#first\r\n\r\n"
                                  "JOBLIST: COPY \\MPF.DIR\\PART2.MPF -m\r\n") +
                              kListedLines +
                              "JOBLIST: COPY \\WKS.DIR\\W.WPD\\P3.MPF -m\r\n"
                              "JOBLIST: LOAD \\MPF.DIR\\A1.MPF\r\n";

// Lists the same two programs for any address, with the C library, past the stream layer (as the
// scripted service does), so that every operation the seam counts is the library's own.
class PlainListingService : public testing_support::FakeHostFileService {
  public:
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR, BSTR listingPath, LONG, BSTR, LONG*,
                                                   LONG* count) override {
        std::string path = testing_support::AnsiOf(listingPath);
        for (char& c : path) {
            if (c == '\\')
                c = '/';
        }
        WriteFile(path, "\\MPF.DIR\\A.MPF - 1\r\n\\MPF.DIR\\B.MPF - 2 #b\r\n");
        *count = 2;
        return S_OK;
    }
};

struct OperationCase {
    const char* name;
    FaultOperation operation;
    std::set<int> results;  // what the session may end with when this operation fails
};

// Open: the job list (-2), the CommandFile (-3) or the listing (read as an empty listing).
// Read: of the job list, which the session treats as its end, or of the listing. Write, Flush and
// Close of the CommandFile: -3. Length: counts as not empty.
const OperationCase kOperations[] = {
    {"open", FaultOperation::Open, {0, -2, -3}}, {"read", FaultOperation::Read, {0, -7}},
    {"write", FaultOperation::Write, {-3}},      {"flush", FaultOperation::Flush, {-3}},
    {"length", FaultOperation::Length, {0}},     {"close", FaultOperation::Close, {0, -3}},
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string WithoutListedLines(std::string text) {
    text.erase(text.find(kListedLines), strlen(kListedLines));
    return text;
}

class SessionFaultSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(folder_.File("a.job"), kJobList);
        RunInterpretJob(nullptr, 11, 0, "", nullptr, "", nullptr);
        faults::Reset();
        openBefore_ = faults::OpenStreamCount();
    }
    void TearDown() override { faults::Reset(); }

    // A whole session in mode 0; its last result.
    int16_t RunSession() {
        remove(folder_.File("JOB.in").c_str());
        remove(folder_.File("job_tmp.in").c_str());
        char directory[128] = "\\MPF.DIR";
        std::string jobList = folder_.File("a.job");
        int16_t line = 0;
        int16_t result = RunInterpretJob(&service_, 0, 0, jobList.c_str(), directory, "JOB", &line);
        while (result == 1)
            result = RunInterpretJob(&service_, 10, 0, "", directory, "", &line);
        return result;
    }

    TemporaryFolder folder_;
    testing_support::ScopedModuleSettings settings_{folder_.path(), 1,
                                                    testing_support::ListingFile::InTempDirectory};
    PlainListingService service_;
    int openBefore_ = 0;
};

TEST_F(SessionFaultSweep, WithoutAFaultTheSessionWritesEverything) {
    EXPECT_EQ(RunSession(), 0);
    EXPECT_EQ(FileContent(folder_.File("JOB.in")), kComplete);
    EXPECT_EQ(faults::OpenStreamCount(), openBefore_);
}

TEST_F(SessionFaultSweep, EachOperationFailingInTurn) {
    for (const OperationCase& c : kOperations) {
        for (bool permanent : {false, true}) {
            int injected = 0;
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(std::string(c.name) + (permanent ? " from call " : " call ") +
                             std::to_string(nth));
                faults::Reset();
                faults::FailNth(c.operation, nth, permanent);
                int16_t result = RunSession();
                bool faultInjected = faults::OperationCount(c.operation) >= nth;
                faults::Reset();
                std::string content = FileContent(folder_.File("JOB.in"));
                EXPECT_EQ(faults::OpenStreamCount(), openBefore_) << "a file was left open";
                if (!faultInjected) {
                    EXPECT_EQ(result, 0);
                    EXPECT_EQ(content, kComplete);
                    break;
                }
                ++injected;
                EXPECT_EQ(c.results.count(result), 1u) << "result " << result;
                if (result == -2) {
                    EXPECT_EQ(content, "<missing>");
                    continue;
                }
                // Nothing that was written before the fault is lost; only a failed read or open
                // of the listing leaves its lines out, as an empty listing would.
                bool prefix = content == "<missing>" ? result != 0 : StartsWith(kComplete, content);
                bool listingLost = content == WithoutListedLines(kComplete);
                EXPECT_TRUE(prefix || listingLost) << content;
                if (result == 0 && c.operation != FaultOperation::Read &&
                    c.operation != FaultOperation::Open) {
                    EXPECT_EQ(content, kComplete);
                }
            }
            EXPECT_GT(injected, 0) << c.name << ": the session never performs it";
        }
    }
}

}  // namespace
