// Subprogram merge: the edge cases of the tail search and the copy, the path limits, every stream
// operation made to fail in turn, and a real full disk. Fixtures are made in a fresh directory.
#include "merge/subprogram_merge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../common/merge_journal.h"
#include "platform/faults.h"
#include "platform/stream.h"
#include "test_support.h"

namespace {

using platform::FaultOperation;
namespace faults = platform::faults;

using merge_journal::Program;

// The saved bytes before the "M17" in most rows.
const std::string kPrefix = Program(600);
// New content of the temporary file in most rows.
const std::string kNew = "M17 ; new subprogram\nG0 X0 Y0\nM30\n";
// The merge journal of TMP.SPF.
const char kJournal[] = "TMP~SPF";
// In place of the expected saved file: the saved file as it was.
const std::string kUnchanged = "(unchanged)";

class MergeTest : public testing::Test {
  protected:
    void SetUp() override { faults::Reset(); }
    void TearDown() override { faults::Reset(); }

    // Files are named as the panel names them, with backslashes, relative to the folder, whose
    // path has no dot: the extension rule looks at the whole path.
    std::string WindowsPath(const std::string& name) const { return folder_.path() + "\\" + name; }
    std::string NativePath(const std::string& name) const {
        std::string native = folder_.File(name);
        std::replace(native.begin(), native.end(), '\\', '/');
        return native;
    }

    void Write(const std::string& name, const std::string& content) const {
        std::string path = NativePath(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testing_support::WriteFile(path, content);
    }
    std::optional<std::string> Read(const std::string& name) const {
        std::string content;
        if (!testing_support::ReadFile(NativePath(name), &content))
            return std::nullopt;
        return content;
    }
    int Merge(const std::string& name) const { return MergeSubprogram(WindowsPath(name).c_str()); }

    testing_support::TemporaryFolder folder_;
};

struct MergeCase {
    const char* name;
    std::string saved;
    std::optional<std::string> temporary;  // absent: no temporary file
    int result;
    std::string merged;  // the saved file afterwards
};

std::vector<MergeCase> MergeCases() {
    return {
        {"target shorter than the window is searched whole", "G0 X0\nM17\n", kNew, 1,
         "G0 X0\n" + kNew},
        {"M of the M17 exactly 512 bytes before the end", kPrefix + "M17" + Program(509), kNew, 1,
         kPrefix + kNew},
        {"M of the M17 513 bytes before the end", kPrefix + "M17" + Program(510), kNew, 1,
         kUnchanged},
        {"M17 as the last three bytes", kPrefix + "M17", kNew, 1, kPrefix + kNew},
        {"earlier of two occurrences", kPrefix + "M17\n" + Program(40) + "M17\n", kNew, 1,
         kPrefix + kNew},
        {"an M17 before the window does not count", "M17\n" + kPrefix + "M17\n" + Program(9), kNew,
         1, "M17\n" + kPrefix + kNew},
        {"NUL before the M17 hides it", kPrefix + std::string("N9\0", 3) + "M17\n", kNew, 1,
         kUnchanged},
        {"NUL after the M17", kPrefix + "M17\n" + std::string("\0\0N9", 4), kNew, 1,
         kPrefix + kNew},
        {"M170 matches", kPrefix + "M170\n" + Program(30), kNew, 1, kPrefix + kNew},
        {"m17 does not match", kPrefix + "m17\n" + Program(30), kNew, 1, kUnchanged},
        {"empty temporary file leaves the target unchanged", kPrefix + "M17\n" + Program(40), "", 1,
         kUnchanged},
        {"temporary file of exactly two blocks", kPrefix + "M17\n" + Program(40),
         Program(1024, 'Y'), 1, kPrefix + Program(1024, 'Y')},
        {"5 bytes replacing a 20-byte tail shrink the file", kPrefix + "M17" + Program(17),
         "M30\n\n", 1, kPrefix + "M30\n\n"},
        {"a longer replacement grows the file", kPrefix + "M17\n", Program(1300, 'Z'), 1,
         kPrefix + Program(1300, 'Z')},
        {"target of 512 bytes starting with M17", "M17\n" + Program(508), kNew, 1, kNew},
        {"empty target", "", kNew, 1, kUnchanged},
        {"no M17 and no temporary file", kPrefix, std::nullopt, 1, kUnchanged},
        {"M17 but no temporary file", kPrefix + "M17\n", std::nullopt, 0, kUnchanged},
    };
}

TEST_F(MergeTest, TailSearchAndCopy) {
    for (const MergeCase& c : MergeCases()) {
        SCOPED_TRACE(c.name);
        Write("PART1.SPF", c.saved);
        std::filesystem::remove(NativePath("TMP.SPF"));
        if (c.temporary)
            Write("TMP.SPF", *c.temporary);

        EXPECT_EQ(Merge("PART1.SPF"), c.result);
        EXPECT_EQ(Read("PART1.SPF"), c.merged == kUnchanged ? c.saved : c.merged);
        bool kept = c.temporary && c.result == 0;
        EXPECT_EQ(Read("TMP.SPF"), kept ? c.temporary : std::nullopt);
        EXPECT_EQ(faults::OpenStreamCount(), 0);
    }
}

TEST_F(MergeTest, ExtensionFromTheLastDotOfTheWholePath) {
    Write("A.DIR\\PROG", kPrefix + "M17\n");
    Write("A.DIR\\TMP.DIR\\PROG", kNew);

    EXPECT_EQ(Merge("A.DIR\\PROG"), 1);
    EXPECT_EQ(Read("A.DIR\\PROG"), kPrefix + kNew);
    EXPECT_FALSE(Read("A.DIR\\TMP.DIR\\PROG"));
}

TEST_F(MergeTest, TemporaryFileKeepsTheCaseOfTheExtension) {
    Write("PART1.spf", kPrefix + "M17\n");
    Write("TMP.spf", kNew);
    Write("TMP.SPF", "other");

    EXPECT_EQ(Merge("PART1.spf"), 1);
    EXPECT_EQ(Read("PART1.spf"), kPrefix + kNew);
    EXPECT_FALSE(Read("TMP.spf"));
    EXPECT_EQ(Read("TMP.SPF"), "other");
}

// Paths that give no temporary path, or a target that cannot be opened: nothing is touched.
TEST_F(MergeTest, UnusablePathsTouchNothing) {
    struct Case {
        const char* name;
        std::string path;
        const char* saved;  // the file the path names, written when not null
    };
    const std::string saved = kPrefix + "M17\n";
    std::filesystem::create_directories(NativePath("SUB.SPF"));
    const Case cases[] = {
        {"no backslash", folder_.path() + "/PART1.SPF", "PART1.SPF"},
        {"no dot", WindowsPath("PART1"), "PART1"},
        {"its own temporary file", WindowsPath("TMP.SPF"), nullptr},
        {"missing target", WindowsPath("NONE.SPF"), nullptr},
        {"target that cannot be opened for update", WindowsPath("SUB.SPF"), nullptr},
        {"null path", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("TMP.SPF", saved);
        if (c.saved != nullptr)
            Write(c.saved, saved);

        EXPECT_EQ(MergeSubprogram(c.path.empty() ? nullptr : c.path.c_str()), 0);
        if (c.saved != nullptr) {
            EXPECT_EQ(Read(c.saved), saved);
        }
        EXPECT_EQ(Read("TMP.SPF"), saved);
        EXPECT_EQ(faults::OpenStreamCount(), 0);
    }
}

// The temporary file under another name, and a temporary file or journal that is not a file of
// bytes: 0 at once, nothing touched and no journal made. A FIFO must not block the call (the
// alarm ends the test run if it does).
TEST_F(MergeTest, SameFileByIdentityAndOnlyRegularFiles) {
    const std::string saved = kPrefix + "M17\n" + Program(40);
    enum class Make { HardLink, SymbolicLink, Fifo, Directory, JournalDirectory, None };
    struct Case {
        const char* name;
        const char* savedName;  // the path passed, below the fixture folder
        Make make;
        bool m17;  // the saved file (PART1.SPF) has an "M17" in its tail
    };
    const Case cases[] = {
        {"a hard link to TMP.SPF", "LINK.SPF", Make::HardLink, true},
        {"a symbolic link to TMP.SPF", "SYM.SPF", Make::SymbolicLink, true},
        {"the folder itself", ".", Make::None, true},
        {"the folder above a subfolder", "SUB\\..", Make::None, true},
        {"TMP.SPF a FIFO", "PART1.SPF", Make::Fifo, true},
        {"TMP.SPF a FIFO, no M17", "PART1.SPF", Make::Fifo, false},
        {"TMP.SPF a folder", "PART1.SPF", Make::Directory, true},
        {"the journal's name taken by a folder", "PART1.SPF", Make::JournalDirectory, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(NativePath("SUB"));
        const std::string own = c.m17 ? saved : kPrefix;
        Write("PART1.SPF", own);
        switch (c.make) {
            case Make::Fifo:
                ASSERT_EQ(mkfifo(NativePath("TMP.SPF").c_str(), 0600), 0);
                break;
            case Make::Directory:
                std::filesystem::create_directory(NativePath("TMP.SPF"));
                break;
            default:
                Write("TMP.SPF", saved);
                break;
        }
        if (c.make == Make::HardLink) {
            ASSERT_EQ(link(NativePath("TMP.SPF").c_str(), NativePath(c.savedName).c_str()), 0);
        }
        if (c.make == Make::SymbolicLink) {
            ASSERT_EQ(symlink("TMP.SPF", NativePath(c.savedName).c_str()), 0);
        }
        if (c.make == Make::JournalDirectory)
            std::filesystem::create_directory(NativePath(kJournal));

        alarm(10);
        EXPECT_EQ(Merge(c.savedName), 0);
        alarm(0);
        EXPECT_EQ(Read("PART1.SPF"), own);
        struct stat status;
        ASSERT_EQ(lstat(NativePath("TMP.SPF").c_str(), &status), 0);
        if (S_ISREG(status.st_mode)) {
            EXPECT_EQ(Read("TMP.SPF"), saved);
        }
        EXPECT_EQ(std::filesystem::is_directory(NativePath(kJournal)),
                  c.make == Make::JournalDirectory);
        EXPECT_FALSE(std::filesystem::is_regular_file(NativePath(kJournal)));
        EXPECT_FALSE(std::filesystem::exists(NativePath("TMP.")));
        EXPECT_FALSE(std::filesystem::exists(NativePath("TMP~")));
        EXPECT_EQ(faults::OpenStreamCount(), 0);
    }
}

// The working storage holds 127 characters of path and temporary path and 11 of extension.
TEST_F(MergeTest, FieldLimits) {
    struct Case {
        const char* name;
        size_t pathLength;  // 0: the file lies in the fixture directory
        const char* fileName;
        int result;
    };
    const Case cases[] = {
        {"path of 127 characters", 127, "PART1.SPF", 1},
        {"path of 128 characters", 128, "PART1.SPF", 0},
        {"temporary path of 127 characters", 125, "P.SPF", 1},
        {"temporary path of 128 characters", 126, "P.SPF", 0},
        {"extension of 11 characters", 0, "P.ABCDEFGHIJK", 1},
        {"extension of 12 characters", 0, "P.ABCDEFGHIJKL", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string directory;
        if (c.pathLength > 0) {
            size_t fixed = folder_.path().size() + 2 + strlen(c.fileName);
            ASSERT_GT(c.pathLength, fixed);
            directory = std::string(c.pathLength - fixed, 'D') + "\\";
        }
        const std::string name = directory + c.fileName;
        const std::string temporary = directory + "TMP" + strrchr(c.fileName, '.');
        ASSERT_TRUE(c.pathLength == 0 || WindowsPath(name).size() == c.pathLength);
        Write(name, kPrefix + "M17\n");
        Write(temporary, kNew);

        EXPECT_EQ(Merge(name), c.result);
        EXPECT_EQ(Read(name), c.result == 1 ? kPrefix + kNew : kPrefix + "M17\n");
        EXPECT_EQ(Read(temporary), c.result == 1 ? std::nullopt : std::optional(kNew));
    }
}

// Fault injection: one scenario, one operation and one N per trial, until the Nth call of the
// operation no longer happens.
struct FaultScenario {
    const char* name;
    std::string saved;
    std::string temporary;
    std::string merged;
    size_t untouchedPrefix;  // bytes before the "M", never written
};

std::vector<FaultScenario> FaultScenarios() {
    const std::string shortTail = kPrefix + "M17" + Program(17);
    const std::string noM17 = kPrefix + Program(100);
    return {
        {"growing replacement", kPrefix + "M17\n" + Program(100), Program(1300, 'Z'),
         kPrefix + Program(1300, 'Z'), kPrefix.size()},
        {"shrinking replacement", shortTail, "M30\n\n", kPrefix + "M30\n\n", kPrefix.size()},
        {"empty temporary file", shortTail, "", shortTail, kPrefix.size()},
        {"no M17", noM17, kNew, noM17, noM17.size()},
    };
}

struct NamedOperation {
    const char* name;
    FaultOperation operation;
};
const NamedOperation kOperations[] = {
    {"open", FaultOperation::Open},         {"read", FaultOperation::Read},
    {"write", FaultOperation::Write},       {"seek", FaultOperation::Seek},
    {"truncate", FaultOperation::Truncate}, {"flush", FaultOperation::Flush},
    {"close", FaultOperation::Close},       {"length", FaultOperation::Length},
    {"remove", FaultOperation::Remove},     {"sync", FaultOperation::Sync},
    {"query", FaultOperation::Query},
};
constexpr int kSweepLimit = 64;

class MergeFaultTest : public MergeTest {
  protected:
    // Runs one trial; false once the Nth operation was not reached, which ends the sweep.
    bool Trial(const FaultScenario& s, const NamedOperation& op, int nth, bool permanent) {
        SCOPED_TRACE(std::string(s.name) + ", " + op.name + " " + std::to_string(nth) +
                     (permanent ? " and on" : ""));
        Write("PART1.SPF", s.saved);
        Write("TMP.SPF", s.temporary);
        std::filesystem::remove(NativePath(kJournal));
        faults::Reset();
        faults::FailNth(op.operation, nth, permanent);
        int result = Merge("PART1.SPF");
        bool injected = faults::OperationCount(op.operation) >= nth;
        faults::Reset();

        EXPECT_EQ(faults::OpenStreamCount(), 0);
        std::optional<std::string> saved = Read("PART1.SPF");
        if (!saved) {
            ADD_FAILURE() << "the saved file is gone";
            return false;
        }
        if (!injected) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(saved, s.merged);
            EXPECT_FALSE(Read("TMP.SPF"));
            EXPECT_FALSE(Read(kJournal));
            return false;
        }
        if (result == 1) {
            // Only a merge that is complete reports 1; the temporary file stays only where
            // nothing was merged (no "M17") and its delete, the first removal, failed. (The
            // second is the journal's: the empty one left goes with the next call.)
            EXPECT_EQ(saved, s.merged);
            bool noM17 = s.untouchedPrefix == s.saved.size();
            bool kept = noM17 && op.operation == FaultOperation::Remove && nth == 1;
            EXPECT_EQ(Read("TMP.SPF"), kept ? std::optional(s.temporary) : std::nullopt);
        } else {
            EXPECT_EQ(Read("TMP.SPF"), s.temporary);
            if (permanent) {
                // The undo may fail as well; the new content is still complete in the temporary
                // file, and the journal undoes the rest on the next call.
                EXPECT_EQ(saved->compare(0, s.untouchedPrefix, s.saved, 0, s.untouchedPrefix), 0);
            } else {
                EXPECT_EQ(saved, s.saved);
            }
        }
        // Whatever failed, the same call once more, without faults, merges exactly once.
        int repeated = Merge("PART1.SPF");
        if (result == 0) {
            EXPECT_EQ(repeated, 1);
        }
        EXPECT_EQ(Read("PART1.SPF"), s.merged);
        EXPECT_FALSE(Read("TMP.SPF"));
        EXPECT_FALSE(Read(kJournal));
        return true;
    }

    void Sweep(bool permanent) {
        for (const FaultScenario& s : FaultScenarios()) {
            for (const NamedOperation& op : kOperations) {
                int nth = 1;
                while (nth <= kSweepLimit && Trial(s, op, nth, permanent))
                    ++nth;
                EXPECT_LE(nth, kSweepLimit) << s.name << ", " << op.name << ": sweep did not end";
            }
        }
    }
};

TEST_F(MergeFaultTest, EachOperationFailingOnceLeavesTheSavedFileAsItWas) {
    Sweep(false);
}

TEST_F(MergeFaultTest, EachOperationFailingForGoodKeepsTheNewContent) {
    Sweep(true);
}

// A temporary file of whole blocks ends with a read of nothing; that read is checked too.
TEST_F(MergeFaultTest, WholeBlocksEndWithAnEmptyRead) {
    const std::string saved = kPrefix + "M17\n";
    const std::string temporary = Program(1024, 'Y');
    Write("PART1.SPF", saved);
    Write("TMP.SPF", temporary);
    faults::FailNth(FaultOperation::Read, 4);  // the tail, two blocks, then the empty read

    EXPECT_EQ(Merge("PART1.SPF"), 0);
    EXPECT_EQ(Read("PART1.SPF"), saved);
    EXPECT_EQ(Read("TMP.SPF"), temporary);
}

// A real full disk: a small tmpfs, filled up, and a replacement that needs more room.
class MergeDiskFullTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        if (mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
            // Under CI (JOBLIST_CI, set by .ci/run) every test must run.
            const char* ci = std::getenv("JOBLIST_CI");
            if (ci != nullptr && *ci != '\0')
                FAIL() << "cannot mount a tmpfs under CI (run as root): " << strerror(errno);
            GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_)
            umount2(folder_.path().c_str(), MNT_DETACH);
        MergeTest::TearDown();
    }

    // Writes until the file system refuses; the bytes written.
    size_t Fill(const std::string& name) const {
        int fd = open(NativePath(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return 0;
        char chunk[4096];
        memset(chunk, 'F', sizeof chunk);
        size_t total = 0;
        for (size_t size = sizeof chunk; size > 0; size /= 2) {
            ssize_t written;
            while ((written = write(fd, chunk, size)) > 0)
                total += size_t(written);
        }
        close(fd);
        return total;
    }

    bool mounted_ = false;
};

TEST_F(MergeDiskFullTest, FailedWriteKeepsBothContents) {
    const std::string saved = kPrefix + "M17\n" + Program(100);
    const std::string temporary = Program(24 * 1024, 'Z');
    Write("PART1.SPF", saved);
    Write("TMP.SPF", temporary);
    ASSERT_GT(Fill("FILLER"), 0u);

    EXPECT_EQ(Merge("PART1.SPF"), 0);
    EXPECT_EQ(Read("PART1.SPF"), saved);
    EXPECT_EQ(Read("TMP.SPF"), temporary);
    EXPECT_EQ(faults::OpenStreamCount(), 0);

    // With room again the same files merge: the failure was the full disk.
    std::filesystem::remove(NativePath("FILLER"));
    EXPECT_EQ(Merge("PART1.SPF"), 1);
    EXPECT_EQ(Read("PART1.SPF"), kPrefix + temporary);
    EXPECT_FALSE(Read("TMP.SPF"));
}

}  // namespace

namespace {

// The plan a report or a dry run asks for: the library's own paths and merge point, and no file
// changed, created or opened for writing.
TEST_F(MergeTest, PlanTellsPathsAndMergePointWithoutTouchingFiles) {
    Write("PART1.SPF", kPrefix + "M17\n" + Program(40));
    Write("NOM17.SPF", kPrefix);
    Write("A.DIR\\PROG", kPrefix + "M17\n");
    ASSERT_EQ(mkfifo(NativePath("PIPE.SPF").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        bool accepted;
        const char* temporary;  // below the fixture folder; null: none formed
        const char* journal;
        int64_t length;
        int64_t mergePoint;
    };
    const int64_t saved = int64_t(kPrefix.size() + 4 + 40);
    const Case cases[] = {
        {"M17 in the tail", WindowsPath("PART1.SPF"), true, "TMP.SPF", "TMP~SPF", saved,
         int64_t(kPrefix.size())},
        {"no M17", WindowsPath("NOM17.SPF"), true, "TMP.SPF", "TMP~SPF", int64_t(kPrefix.size()),
         -1},
        {"extension from a dotted folder", WindowsPath("A.DIR\\PROG"), true, "A.DIR\\TMP.DIR\\PROG",
         "A.DIR\\TMP~DIR~PROG", int64_t(kPrefix.size() + 4), int64_t(kPrefix.size())},
        {"missing saved file", WindowsPath("NONE.SPF"), true, "TMP.SPF", "TMP~SPF", -1, -1},
        {"a FIFO is not read", WindowsPath("PIPE.SPF"), true, "TMP.SPF", "TMP~SPF", -1, -1},
        {"its own temporary file", WindowsPath("tmp.SPF"), false, "TMP.SPF", "TMP~SPF", -1, -1},
        {"no backslash", folder_.path() + "/PART1.SPF", false, nullptr, nullptr, -1, -1},
        {"extension of 12 characters", WindowsPath("P.ABCDEFGHIJKL"), false, nullptr, nullptr, -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alarm(10);
        MergePlan plan = PlanMerge(c.path.c_str());
        alarm(0);
        EXPECT_EQ(plan.pathsAccepted, c.accepted);
        EXPECT_EQ(std::string(plan.temporaryPath),
                  c.temporary != nullptr ? WindowsPath(c.temporary) : "");
        EXPECT_EQ(std::string(plan.journalPath),
                  c.journal != nullptr ? WindowsPath(c.journal) : "");
        EXPECT_EQ(plan.savedLength, c.length);
        EXPECT_EQ(plan.tailStart, c.length < 0 ? -1 : std::max<int64_t>(0, c.length - 512));
        EXPECT_EQ(plan.mergePoint, c.mergePoint);
    }
    EXPECT_EQ(Read("PART1.SPF"), kPrefix + "M17\n" + Program(40));
    EXPECT_FALSE(Read("TMP~SPF"));
    EXPECT_EQ(faults::OpenStreamCount(), 0);
}

}  // namespace
