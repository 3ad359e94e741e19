// The merge killed at every point, with and without a power loss, then called again: the saved
// file ends merged exactly once and the temporary file and the journal are gone. The deaths are
// simulated through the stream seam at each file operation in turn, and real ones by SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../common/merge_journal.h"
#include "../common/power_loss.h"
#include "merge/subprogram_merge.h"
#include "platform/faults.h"
#include "platform/stream.h"
#include "test_support.h"

namespace {

using merge_journal::Merged;
using merge_journal::Program;

namespace faults = platform::faults;

// Every temporary file below ends in an "M17", so a second merge would show.
struct Shape {
    const char* name;
    std::string saved;
    std::string temporary;
};

const std::string kPrefix = Program(700, 'X');

std::vector<Shape> Shapes() {
    return {
        {"temporary file shorter than the old tail", kPrefix + "M17\n" + Program(300, 'Y'),
         "N1 X1\nM17\nM30\n"},
        {"temporary file longer than the old tail", kPrefix + "M17\n" + Program(40, 'Y'),
         Program(1300, 'Z') + "M17\nM30\n"},
        {"empty temporary file", kPrefix + "M17" + Program(17, 'Y'), ""},
        {"no M17 in the saved tail", kPrefix + Program(100, 'Y'), "N1 X1\nM17\nM30\n"},
    };
}

class MergeCrashTest : public testing::Test {
  protected:
    void SetUp() override { faults::Reset(); }
    void TearDown() override { faults::Reset(); }

    std::string Native(const char* name) const { return folder_.File(name); }
    std::optional<std::string> Read(const char* name) const {
        std::string content;
        if (!testing_support::ReadFile(Native(name), &content))
            return std::nullopt;
        return content;
    }
    int Merge() const { return MergeSubprogram((folder_.path() + "\\PART1.SPF").c_str()); }
    void Place(const Shape& shape) const {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            std::filesystem::remove(entry.path());
        testing_support::WriteFile(Native("PART1.SPF"), shape.saved);
        testing_support::WriteFile(Native("TMP.SPF"), shape.temporary);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // What may be seen right after a death: the old program with the temporary file, the merged
    // program without it, or a journal from which the next call recovers. Never a saved file cut
    // before the merge point, and never a consumed temporary file with an unmerged saved file.
    void ExpectStateAfterDeath(const Shape& shape) const {
        std::optional<std::string> saved = Read("PART1.SPF");
        std::optional<std::string> temporary = Read("TMP.SPF");
        std::string merged = Merged(shape.saved, shape.temporary);
        ASSERT_TRUE(saved);
        size_t untouched = merged.size() - shape.temporary.size();
        if (merged == shape.saved)
            untouched = shape.saved.size();
        EXPECT_EQ(saved->compare(0, untouched, shape.saved, 0, untouched), 0);
        if (!temporary) {
            EXPECT_EQ(*saved, merged) << "the temporary file is gone, the merge is not complete";
        } else {
            EXPECT_EQ(*temporary, shape.temporary);
        }
        if (!Read("TMP~SPF")) {
            bool old = *saved == shape.saved && temporary;
            bool done = *saved == merged && !temporary;
            EXPECT_TRUE(old || done) << "no journal, and neither of the two allowed states";
        }
    }

    void ExpectMergedOnce(const Shape& shape) const {
        EXPECT_EQ(Read("PART1.SPF"), Merged(shape.saved, shape.temporary));
        EXPECT_EQ(Names(), std::vector<std::string>{"PART1.SPF"});
    }

    // Kills the merge after each of its operations in turn; false when the sweep did not end.
    bool Sweep(const Shape& shape, bool powerLoss) {
        for (int operations = 0; operations < 400; ++operations) {
            SCOPED_TRACE(std::string(shape.name) + (powerLoss ? ", power lost" : ", killed") +
                         " after operation " + std::to_string(operations));
            Place(shape);
            faults::Reset();
            if (powerLoss)
                power_loss::Record();
            faults::CrashAfter(operations);
            int result = Merge();
            bool died = faults::Crashed();
            if (powerLoss)
                power_loss::PowerLoss();
            EXPECT_TRUE(power_loss::Modelled());
            faults::Reset();
            EXPECT_EQ(faults::OpenStreamCount(), 0);
            if (!died) {
                // The journal's own removal is not made durable: a power loss just after the
                // merge may bring it back, committed, and the next call only drops it.
                EXPECT_EQ(result, 1);
                if (powerLoss)
                    Merge();
                ExpectMergedOnce(shape);
                return true;
            }
            ExpectStateAfterDeath(shape);
            Merge();
            Merge();
            ExpectMergedOnce(shape);
            if (HasFailure())
                return true;
        }
        return false;
    }

    testing_support::TemporaryFolder folder_;
};

TEST_F(MergeCrashTest, KilledAfterAnyOperationAndCalledAgainMergesOnce) {
    for (const Shape& shape : Shapes())
        EXPECT_TRUE(Sweep(shape, false)) << shape.name;
}

TEST_F(MergeCrashTest, PowerLostAfterAnyOperationAndCalledAgainMergesOnce) {
    for (const Shape& shape : Shapes())
        EXPECT_TRUE(Sweep(shape, true)) << shape.name;
}

// After the death the host writes new content into the temporary file and calls again: the new
// content is merged once, into the old program or, when the first merge was complete, into the
// merged one. The first content is never merged on top of the second. A death after the copy
// began and before its commit leaves bytes that only the first temporary file could show to be
// the copy's: with it rewritten the journal proves nothing, so it is set aside (TMP~SPF~1,
// holding the old tail) and the second content is merged into the program as it stands.
TEST_F(MergeCrashTest, TemporaryFileRewrittenBetweenAttempts) {
    const Shape shape = Shapes()[1];
    const std::string second = "N2 X2\nM17\nM30 ; second\n";
    const std::string intoOld = Merged(shape.saved, second);
    const std::string intoMerged = Merged(Merged(shape.saved, shape.temporary), second);
    for (bool powerLoss : {false, true}) {
        for (int operations = 0;; ++operations) {
            SCOPED_TRACE((powerLoss ? "power lost after operation " : "killed after operation ") +
                         std::to_string(operations));
            Place(shape);
            faults::Reset();
            if (powerLoss)
                power_loss::Record();
            faults::CrashAfter(operations);
            Merge();
            bool died = faults::Crashed();
            if (powerLoss)
                power_loss::PowerLoss();
            faults::Reset();
            bool consumed = !Read("TMP.SPF");
            std::optional<std::string> afterDeath = Read("PART1.SPF");
            bool untouched = !Read("TMP~SPF") && afterDeath == shape.saved;
            std::optional<std::string> journal = Read("TMP~SPF");
            bool uncommitted = journal && journal->find("COMMITTD") == std::string::npos;
            bool copyBegun = uncommitted && afterDeath != shape.saved;
            testing_support::WriteFile(Native("TMP.SPF"), second);
            EXPECT_EQ(Merge(), 1);
            std::optional<std::string> saved = Read("PART1.SPF");
            std::vector<std::string> names = {"PART1.SPF"};
            if (consumed) {
                EXPECT_EQ(saved, intoMerged);
            } else if (untouched) {
                EXPECT_EQ(saved, intoOld);
            } else if (copyBegun) {
                EXPECT_EQ(saved, Merged(*afterDeath, second));
                std::optional<std::string> aside = Read("TMP~SPF~1");
                ASSERT_TRUE(aside);
                EXPECT_NE(aside->find(shape.saved.substr(shape.saved.rfind("M17"))),
                          std::string::npos)
                    << "the journal set aside holds the old tail";
                names.push_back("TMP~SPF~1");
            } else {
                EXPECT_TRUE(saved == intoOld || saved == intoMerged) << *saved;
            }
            EXPECT_EQ(Names(), names);
            if (!died || HasFailure())
                break;
        }
    }
}

// A scratch folder in memory where there is one: a kill needs no disk, and a disk's syncs would
// make the test slow.
class MemoryFolder {
  public:
    MemoryFolder() {
        char pattern[] = "/dev/shm/joblist-kill-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~MemoryFolder() {
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return ok() ? path_ : fallback_.path(); }
    std::string File(const std::string& name) const { return path() + "/" + name; }

  private:
    std::string path_;
    testing_support::TemporaryFolder fallback_;
};

// Real deaths: a child process merges 32 MiB and is killed at moments spread over the merge.
TEST(MergeKill, KilledProcessAndRepeatedCallMergeOnce) {
    MemoryFolder folder;
    const std::string saved = Program(64 * 1024, 'X') + "M17\nM30\n";
    std::string temporary;
    const std::string block = Program(64 * 1024, 'Z');
    while (temporary.size() < 32u * 1024 * 1024)
        temporary += block;
    temporary += "M17\nM30\n";
    const std::string merged = Merged(saved, temporary);
    const std::string savedPath = folder.File("PART1.SPF");
    const std::string temporaryPath = folder.File("TMP.SPF");
    const std::string journalPath = folder.File("TMP~SPF");
    const std::string windowsPath = folder.path() + "\\PART1.SPF";
    auto place = [&] {
        testing_support::WriteFile(savedPath, saved);
        testing_support::WriteFile(temporaryPath, temporary);
    };
    auto runChild = [&](long killAfterMicroseconds) {
        pid_t child = fork();
        if (child == 0)
            _exit(MergeSubprogram(windowsPath.c_str()) == 1 ? 0 : 1);
        if (killAfterMicroseconds >= 0) {
            timespec pause = {killAfterMicroseconds / 1000000,
                              killAfterMicroseconds % 1000000 * 1000};
            nanosleep(&pause, nullptr);
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    };

    place();
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runChild(-1), 0);
    long whole = long(std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count());
    ASSERT_EQ(testing_support::FileContent(savedPath), merged);

    int killedMidway = 0;
    constexpr int kKills = 10;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("killed after " + std::to_string(i) + "/" + std::to_string(kKills) +
                     " of a merge");
        place();
        int status = runChild(whole * i / kKills);
        std::string after = testing_support::FileContent(savedPath);
        bool temporaryLeft = testing_support::FileContent(temporaryPath) != "<missing>";
        bool journalLeft = testing_support::FileContent(journalPath) != "<missing>";
        if (!temporaryLeft) {
            EXPECT_EQ(after, merged);
        }
        if (!journalLeft) {
            EXPECT_TRUE((after == saved && temporaryLeft) || (after == merged && !temporaryLeft));
        }
        if (WIFSIGNALED(status) && (journalLeft || temporaryLeft))
            ++killedMidway;
        MergeSubprogram(windowsPath.c_str());
        MergeSubprogram(windowsPath.c_str());
        EXPECT_EQ(testing_support::FileContent(savedPath), merged);
        EXPECT_EQ(testing_support::FileContent(temporaryPath), "<missing>");
        EXPECT_EQ(testing_support::FileContent(journalPath), "<missing>");
    }
    // Not asserted (it depends on the machine's timing), but shown: how many deaths hit a merge.
    RecordProperty("killed_midway", killedMidway);
}

}  // namespace
