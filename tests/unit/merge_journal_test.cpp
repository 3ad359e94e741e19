// The merge trusts nothing it finds beside the saved file: journals it did not write, a program
// saved again since a crash, a second merge of the same file at the same time, links in place of
// the journal or the temporary file, and a temporary file that changes while it is copied.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../common/merge_journal.h"
#include "merge/subprogram_merge.h"
#include "platform/faults.h"
#include "test_support.h"

namespace {

using merge_journal::Merged;
using merge_journal::Program;

using platform::FaultOperation;
namespace faults = platform::faults;

const std::string kSaved = Program(900, 'X') + "M17\n" + Program(300, 'Y');
const std::string kTemporary = "N1 X1\nM17\nM30 ; new\n";

// A workpiece folder inside a scratch folder, so that a file "outside" it can be watched too.
class MergeJournalTest : public testing::Test {
  protected:
    void SetUp() override {
        faults::Reset();
        std::filesystem::create_directory(Folder());
        testing_support::WriteFile(Outside("victim.txt"), "victim\n");
    }
    void TearDown() override { faults::Reset(); }

    std::string Folder() const { return scratch_.File("WKS"); }
    std::string Native(const std::string& name) const { return Folder() + "/" + name; }
    std::string Outside(const std::string& name) const { return scratch_.File(name); }
    std::string Windows(const std::string& name) const { return Folder() + "\\" + name; }

    void Write(const std::string& name, const std::string& content) const {
        testing_support::WriteFile(Native(name), content);
    }
    std::optional<std::string> Read(const std::string& name) const {
        std::string content;
        if (!testing_support::ReadFile(Native(name), &content))
            return std::nullopt;
        return content;
    }
    int Merge(const std::string& name = "PART1.SPF") const {
        return MergeSubprogram(Windows(name).c_str());
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void Clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            std::filesystem::remove_all(entry.path());
    }

    merge_journal::Identity IdentityOf(const std::string& name) const {
        struct stat status = {};
        stat(Native(name).c_str(), &status);
        return {uint64_t(status.st_dev), uint64_t(status.st_ino)};
    }
    // The journal a merge of TMP.SPF into PART1.SPF writes before it touches the saved file.
    merge_journal::Fields RealJournal(const std::string& saved,
                                      const std::string& temporary) const {
        merge_journal::Fields fields = merge_journal::ForMerge("PART1.SPF", saved, temporary);
        fields.saved = IdentityOf("PART1.SPF");
        fields.temporary = IdentityOf("TMP.SPF");
        struct stat status = {};
        stat(Native("TMP.SPF").c_str(), &status);
        fields.temporaryModified =
            uint64_t(status.st_mtim.tv_sec) * 1000000000 + uint64_t(status.st_mtim.tv_nsec);
        return fields;
    }

    testing_support::TemporaryFolder scratch_;
};

// What a row of crafted journals changes: the journal's fields, bytes after its record, the saved
// file as the call finds it, whether the temporary file is there, and the journal's permissions.
struct Crafted {
    merge_journal::Fields fields;
    std::string saved;
    std::string after;  // bytes after the record (and its commit mark, when committed)
    bool temporary = true;
    mode_t mode = 0644;
};

struct CraftedCase {
    const char* name;
    std::function<void(Crafted&)> craft;
    bool setAside;
};

// Journals with a valid checksum that no merge of this saved file wrote, or that nobody but this
// user may have written, beside a saved file they cannot describe: none writes a byte outside the
// saved file; each is set aside as TMP~SPF~1 and the merge then runs as usual. Every row differs
// from the journal a real crash leaves (the control) in one respect, with the saved file made to
// fit it in every other, so that each is refused by one check alone: without that check its row
// fails. A commit mark that does not carry the record's CRC is no commit: that journal is undone.
std::vector<CraftedCase> CraftedCases(const std::string& saved) {
    using Fields = merge_journal::Fields;
    auto commitMark = [](const Fields& f, uint32_t flip) {
        std::string record = merge_journal::Encode(f);
        std::string mark = "COMMITTD" + record.substr(record.size() - 4);
        mark.back() = char(mark.back() ^ flip);
        return mark;
    };
    return {
        {"the journal a real crash leaves (control)", [](Crafted&) {}, false},
        {"an earlier version", [](Crafted& c) { c.fields.version = 1; }, true},
        {"a byte after a whole commit mark",
         [&](Crafted& c) { c.after = commitMark(c.fields, 0) + "X"; }, true},
        {"a NUL in the name",
         [](Crafted& c) { c.fields.name = std::string("PART1.SPF\0.OLD", 14); }, true},
        {"an old tail not at an M17, the saved file holding it",
         [](Crafted& c) {
             c.fields.oldTail[0] = 'X';
             c.saved[c.fields.position] = 'X';
         },
         true},
        {"an old length 5 bytes past the old tail, the saved file 5 NULs longer",
         [](Crafted& c) {
             c.fields.oldLength += 5;
             c.saved += std::string(5, '\0');
         },
         true},
        {"a fingerprint over fewer bytes than the position gives",
         [&](Crafted& c) {
             c.fields.fingerprintLength = 100;
             c.fields.fingerprint =
                 merge_journal::Crc32(saved.substr(size_t(c.fields.position) - 100, 100));
         },
         true},
        {"a temporary size near 2^64",
         [](Crafted& c) { c.fields.temporarySize = ~uint64_t(0) - 3; }, true},
        {"a sibling's name", [](Crafted& c) { c.fields.name = "OTHER.MPF"; }, true},
        {"a name with ..\\", [](Crafted& c) { c.fields.name = "..\\victim.txt"; }, true},
        {"a name with ../", [](Crafted& c) { c.fields.name = "../victim.txt"; }, true},
        {"a name with a leading backslash", [](Crafted& c) { c.fields.name = "\\PART1.SPF"; },
         true},
        {"a name with a drive", [](Crafted& c) { c.fields.name = "C:PART1.SPF"; }, true},
        {"the name ..", [](Crafted& c) { c.fields.name = ".."; }, true},
        {"another file's identity", [](Crafted& c) { c.fields.saved.index += 1; }, true},
        {"a fingerprint of other bytes", [](Crafted& c) { c.fields.fingerprint ^= 1; }, true},
        {"NULs past the old end, where the copy never reaches",
         [](Crafted& c) { c.saved += std::string(5, '\0'); }, true},
        {"an old tail of the file's length that is not the file's",
         [](Crafted& c) {
             size_t length = c.fields.oldTail.size();
             c.fields.oldTail = "M17 ; chosen bytes\n" + std::string(length - 19, '#');
         },
         true},
        {"committed, the temporary file gone, the saved file as before",
         [](Crafted& c) {
             c.fields.committed = true;
             c.temporary = false;
         },
         true},
        {"committed, the saved file cut where the copy ends but holding other bytes",
         [](Crafted& c) {
             c.fields.committed = true;
             c.saved = c.saved.substr(0, size_t(c.fields.position)) +
                       std::string(size_t(c.fields.temporarySize), 'Q');
         },
         true},
        {"a commit mark whose CRC is not the record's, the saved file as before",
         [&](Crafted& c) { c.after = commitMark(c.fields, 1); }, false},
        {"the journal writable by its group", [](Crafted& c) { c.mode = 0664; }, true},
        {"the journal writable by others", [](Crafted& c) { c.mode = 0646; }, true},
    };
}

// File descriptors this process has open: what the merge holds must all be let go.
size_t OpenDescriptors() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST_F(MergeJournalTest, CraftedJournalsWriteNothingButTheSavedFile) {
    for (const CraftedCase& row : CraftedCases(kSaved)) {
        SCOPED_TRACE(row.name);
        Clear();
        Write("PART1.SPF", kSaved);
        Write("TMP.SPF", kTemporary);
        Write("OTHER.MPF", kSaved);
        Crafted crafted;
        crafted.fields = RealJournal(kSaved, kTemporary);
        crafted.saved = kSaved;
        row.craft(crafted);
        Write("PART1.SPF", crafted.saved);
        if (!crafted.temporary)
            std::filesystem::remove(Native("TMP.SPF"));
        const std::string journal = merge_journal::Encode(crafted.fields) + crafted.after;
        Write("TMP~SPF", journal);
        ASSERT_EQ(chmod(Native("TMP~SPF").c_str(), crafted.mode), 0);

        // What follows is the merge as usual of the saved file as the call found it: without a
        // temporary file it fails at an "M17".
        bool mergePoint = Merged(crafted.saved, "#") != crafted.saved;
        size_t descriptors = OpenDescriptors();
        EXPECT_EQ(Merge(), crafted.temporary || !mergePoint ? 1 : 0);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_EQ(faults::OpenStreamCount(), 0);
        EXPECT_EQ(Read("PART1.SPF"),
                  crafted.temporary ? Merged(crafted.saved, kTemporary) : crafted.saved);
        EXPECT_EQ(Read("OTHER.MPF"), kSaved);
        EXPECT_EQ(testing_support::FileContent(Outside("victim.txt")), "victim\n");
        std::vector<std::string> names = {"OTHER.MPF", "PART1.SPF"};
        if (row.setAside) {
            names.push_back("TMP~SPF~1");
            EXPECT_EQ(Read("TMP~SPF~1"), journal);
        }
        EXPECT_EQ(Names(), names);
    }
}

// Positions that no saved file reaches: the range of the old length, the position against the
// saved file's length and the fingerprint's bytes each refuse them, so no check is theirs alone.
// Nothing is read or written past the saved file, no length overflows, and they are set aside.
TEST_F(MergeJournalTest, JournalsOfPositionsNoFileHasAreSetAside) {
    for (uint64_t position : {uint64_t(8) << 30, (uint64_t(1) << 63) - 10}) {
        SCOPED_TRACE("position " + std::to_string(position));
        Clear();
        Write("PART1.SPF", kSaved);
        Write("TMP.SPF", kTemporary);
        merge_journal::Fields fields = RealJournal(kSaved, kTemporary);
        fields.position = position;
        fields.oldLength = position + fields.oldTail.size();
        const std::string journal = merge_journal::Encode(fields);
        Write("TMP~SPF", journal);

        EXPECT_EQ(Merge(), 1);
        EXPECT_EQ(Read("PART1.SPF"), Merged(kSaved, kTemporary));
        EXPECT_EQ(Read("TMP~SPF~1"), journal);
        EXPECT_EQ(Names(), (std::vector<std::string>{"PART1.SPF", "TMP~SPF~1"}));
    }
}

// A saved name with a slash after its last backslash lies in a subfolder of its temporary file's
// folder, and its journal holds that name: a merge killed between the copy and the cut is undone
// from that journal and merged once, as for any other name.
TEST_F(MergeJournalTest, AJournalOfANameWithASlashIsRecovered) {
    const std::string saved = Program(700, 'X') + "M17\n" + Program(300, 'Y');
    const std::string temporary = "N20 SECOND\nM17\n";
    std::filesystem::create_directory(Native("SUB"));
    Write("SUB/PART1.SPF", saved);
    Write("TMP.SPF", temporary);
    merge_journal::Fields fields = RealJournal(saved, temporary);
    fields.name = "SUB/PART1.SPF";
    fields.saved = IdentityOf("SUB/PART1.SPF");
    Write("TMP~SPF", merge_journal::Encode(fields));
    std::string killed = saved;
    killed.replace(fields.position, temporary.size(), temporary);
    Write("SUB/PART1.SPF", killed);

    EXPECT_EQ(Merge("SUB/PART1.SPF"), 1);
    EXPECT_EQ(Read("SUB/PART1.SPF"), Merged(saved, temporary));
    EXPECT_EQ(Names(), std::vector<std::string>{"SUB"});
}

// Set-aside names are taken in turn; with all nine taken the journal is dropped, and the merge
// still runs: a journal can never block the merges that share its temporary file.
TEST_F(MergeJournalTest, SetAsideNamesRunOutAndTheJournalIsDropped) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("journal " + std::to_string(n));
        Write("PART1.SPF", kSaved);
        Write("TMP.SPF", kTemporary);
        merge_journal::Fields fields = RealJournal(kSaved, kTemporary);
        fields.name = "OTHER" + std::to_string(n) + ".SPF";
        Write("TMP~SPF", merge_journal::Encode(fields));

        EXPECT_EQ(Merge(), 1);
        EXPECT_EQ(Read("PART1.SPF"), Merged(kSaved, kTemporary));
        EXPECT_FALSE(Read("TMP~SPF"));
        EXPECT_EQ(Read("TMP~SPF~" + std::to_string(std::min(n, 9))).has_value(), true);
    }
    EXPECT_EQ(Names().size(), 10u) << "PART1.SPF and nine set aside";
}

// A merge killed between the copy and the cut (the copy flushed, the old tail's end still
// there, the journal not committed), then the program saved again by the operator, in place (same
// inode) or by delete and create: the old journal is not applied to the new program. It is set
// aside and the pending temporary file is merged into the program as saved. Without the second
// save the same state is rolled back and merged once: the fixture is a state a crash leaves.
TEST_F(MergeJournalTest, ProgramSavedAgainAfterAKilledMergeIsNotRolledBack) {
    const std::string saved = Program(700, 'X') + "M17\n" + Program(300, 'Y');
    const std::string temporary = "N20 SECOND\nM17\n";
    const std::string resaved = "N10 G0\nN11 LINE A\nN12 LINE B\nN13 LINE C\nN14 LINE D\nN20 M17\n";
    enum class Save { None, InPlace, DeleteAndCreate };
    for (Save save : {Save::None, Save::InPlace, Save::DeleteAndCreate}) {
        SCOPED_TRACE(save == Save::None      ? "not saved again"
                     : save == Save::InPlace ? "saved again in place"
                                             : "saved again by delete and create");
        Clear();
        Write("PART1.SPF", saved);
        Write("TMP.SPF", temporary);
        merge_journal::Fields fields = RealJournal(saved, temporary);
        Write("TMP~SPF", merge_journal::Encode(fields));
        std::string killed = saved;
        killed.replace(fields.position, temporary.size(), temporary);
        Write("PART1.SPF", killed);
        if (save == Save::InPlace) {
            int fd = open(Native("PART1.SPF").c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, resaved.data(), resaved.size()), ssize_t(resaved.size()));
            close(fd);
        } else if (save == Save::DeleteAndCreate) {
            std::filesystem::remove(Native("PART1.SPF"));
            Write("PART1.SPF", resaved);
        }

        EXPECT_EQ(Merge(), 1);
        if (save == Save::None) {
            EXPECT_EQ(Read("PART1.SPF"), Merged(saved, temporary));
            EXPECT_EQ(Names(), std::vector<std::string>{"PART1.SPF"});
            continue;
        }
        EXPECT_EQ(Read("PART1.SPF"), Merged(resaved, temporary));
        EXPECT_NE(Read("PART1.SPF")->find("N12 LINE B\nN13 LINE C\nN14 LINE D\n"),
                  std::string::npos);
        EXPECT_EQ(Names(), (std::vector<std::string>{"PART1.SPF", "TMP~SPF~1"}));
    }
}

// The host saving the program again while it is merged, as editors save: the new program written
// to another name and renamed over the saved name.
struct Resave {
    std::string savedPath;
    std::string newPath;
    std::string content;
    int before = -1;  // the stream operations that had run when it happened; -1: not yet
};

void ReplaceSavedFile(void* context) {
    Resave& resave = *static_cast<Resave*>(context);
    resave.before = faults::TotalOperationCount();
    testing_support::WriteFile(resave.newPath, resave.content);
    std::filesystem::rename(resave.newPath, resave.savedPath);
}

// The program saved again by replacing it right before each operation of the merge in turn, in
// a merge and in the recovery of a merge that a crash cut off after its commit. Before the call
// opens the saved file, the merge is into the new program; from then until the last check before
// the temporary file is removed, the merge of the file it opened is undone there (seen through a
// second name, OLD.SPF, as a backup keeps it), the call answers 0 with the new program and the
// temporary file kept, and the next call merges into the new program; a replacement after that
// check is as if it came right after the call. Never the answer 1 with the temporary file gone
// and its content in the replaced file only.
TEST_F(MergeJournalTest, AProgramSavedAgainByReplacingItWhileMergedIsKept) {
    const std::string saved = Program(900, 'X') + "M17\n" + Program(300, 'Y');
    const std::string temporary = Program(1300, 'Z') + "M17\nM30\n";
    const std::string resaved = "N10 G0 X0\nN20 SAVED AGAIN\nN30 M17\n";
    const std::string merged = Merged(saved, temporary);
    for (bool recovery : {false, true}) {
        // Recovery: the state a crash right after the commit leaves (merged, the temporary file
        // still there, the journal committed). Its call opens the journal twice, then the saved
        // file.
        const int savedOpen = recovery ? 3 : 2;
        auto place = [&] {
            Clear();
            Write("PART1.SPF", saved);
            Write("TMP.SPF", temporary);
            if (recovery) {
                merge_journal::Fields fields = RealJournal(saved, temporary);
                fields.committed = true;
                Write("TMP~SPF", merge_journal::Encode(fields));
                Write("PART1.SPF", merged);
            }
            ASSERT_EQ(link(Native("PART1.SPF").c_str(), Native("OLD.SPF").c_str()), 0);
        };
        // Where the undisturbed call opens the saved file and removes the temporary file.
        place();
        int opened = -1;
        faults::RunBefore(
            FaultOperation::Open, savedOpen,
            [](void* at) { *static_cast<int*>(at) = faults::TotalOperationCount(); }, &opened);
        ASSERT_EQ(Merge(), 1);
        faults::Reset();
        int removed = -1;
        place();
        faults::RunBefore(
            FaultOperation::Remove, 1,
            [](void* at) { *static_cast<int*>(at) = faults::TotalOperationCount(); }, &removed);
        ASSERT_EQ(Merge(), 1);
        faults::Reset();
        ASSERT_GT(opened, 0);
        ASSERT_GT(removed, opened);

        for (FaultOperation operation :
             {FaultOperation::Open, FaultOperation::Read, FaultOperation::Write,
              FaultOperation::Seek, FaultOperation::Truncate, FaultOperation::Flush,
              FaultOperation::Close, FaultOperation::Length, FaultOperation::Remove,
              FaultOperation::Sync, FaultOperation::Query}) {
            for (int nth = 1;; ++nth) {
                place();
                Resave resave{Native("PART1.SPF"), Native("NEW.SPF"), resaved};
                faults::Reset();
                faults::RunBefore(operation, nth, ReplaceSavedFile, &resave);
                int result = Merge();
                faults::Reset();
                if (resave.before < 0)
                    break;
                SCOPED_TRACE(std::string(recovery ? "recovery" : "merge") + ", replaced after " +
                             std::to_string(resave.before) + " operations");
                std::vector<std::string> names = {"OLD.SPF", "PART1.SPF"};
                if (resave.before <= opened) {
                    EXPECT_EQ(result, 1);
                    EXPECT_EQ(Read("PART1.SPF"), Merged(resaved, temporary));
                    EXPECT_EQ(Read("OLD.SPF"), recovery ? merged : saved);
                    // The committed journal describes the replaced file: set aside.
                    if (recovery)
                        names.push_back("TMP~SPF~1");
                } else if (resave.before < removed) {
                    EXPECT_EQ(result, 0);
                    EXPECT_EQ(Read("PART1.SPF"), resaved);
                    EXPECT_EQ(Read("OLD.SPF"), saved)
                        << "the replaced file is as its undo leaves it";
                    EXPECT_EQ(Read("TMP.SPF"), temporary);
                    names.push_back("TMP.SPF");
                    EXPECT_EQ(Names(), names);
                    EXPECT_EQ(Merge(), 1);
                    EXPECT_EQ(Read("PART1.SPF"), Merged(resaved, temporary));
                    names.pop_back();
                } else {
                    EXPECT_EQ(result, 1);
                    EXPECT_EQ(Read("PART1.SPF"), resaved);
                    EXPECT_EQ(Read("OLD.SPF"), merged);
                }
                EXPECT_FALSE(Read("TMP.SPF"));
                EXPECT_EQ(Names(), names);
                EXPECT_EQ(faults::OpenStreamCount(), 0);
                if (HasFailure())
                    return;
            }
        }
    }
}

// Starts the children together and returns their merge results.
std::vector<int> MergeTogether(const std::vector<std::string>& paths) {
    int gate[2];
    if (pipe(gate) != 0)
        return {};
    std::vector<pid_t> children;
    for (const std::string& path : paths) {
        pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 1)
                _exit(3);
            _exit(MergeSubprogram(path.c_str()));
        }
        children.push_back(child);
    }
    close(gate[0]);
    std::string go(paths.size(), 'g');
    if (write(gate[1], go.data(), go.size()) != ssize_t(go.size()))
        return {};
    close(gate[1]);
    std::vector<int> results;
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        results.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return results;
}

// Several processes merging at once, one saved file or two that share the temporary file: the
// temporary content is merged exactly once and only one call answers 1; the others wait for the
// first and then find no temporary file (0). Nothing is lost, torn or left behind.
TEST_F(MergeJournalTest, MergesOfOneTemporaryFileAtOnceMergeItOnce) {
    const std::string temporary = Program(4 << 20, 'Z') + "M17\nM30\n";
    for (bool twoFiles : {false, true}) {
        for (int trial = 0; trial < 10; ++trial) {
            SCOPED_TRACE(std::string(twoFiles ? "two saved files" : "one saved file") + ", trial " +
                         std::to_string(trial));
            Clear();
            Write("PART1.SPF", kSaved);
            Write("PART2.SPF", kSaved);
            Write("TMP.SPF", temporary);
            std::vector<std::string> paths;
            for (int i = 0; i < 6; ++i)
                paths.push_back(Windows(twoFiles && i % 2 == 1 ? "PART2.SPF" : "PART1.SPF"));

            std::vector<int> results = MergeTogether(paths);
            ASSERT_EQ(results.size(), paths.size());
            EXPECT_EQ(std::count(results.begin(), results.end(), 1), 1);
            EXPECT_EQ(std::count(results.begin(), results.end(), 0), 5);
            std::optional<std::string> first = Read("PART1.SPF");
            std::optional<std::string> second = Read("PART2.SPF");
            const std::string merged = Merged(kSaved, temporary);
            EXPECT_TRUE((first == merged && second == kSaved) ||
                        (twoFiles && first == kSaved && second == merged));
            EXPECT_EQ(Names(), (std::vector<std::string>{"PART1.SPF", "PART2.SPF"}));
        }
    }
}

// A merge that holds the journal keeps a second call waiting; a holder that outlives the wait
// gets the second call a 0 with nothing touched, and once it has gone the call merges.
TEST_F(MergeJournalTest, AHeldJournalMakesTheCallWaitThenGiveUp) {
    for (int holdMilliseconds : {300, 4000}) {
        SCOPED_TRACE("held for " + std::to_string(holdMilliseconds) + " ms");
        Clear();
        Write("PART1.SPF", kSaved);
        Write("TMP.SPF", kTemporary);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t holder = fork();
        if (holder == 0) {
            int fd = open(Native("TMP~SPF").c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
            bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
            if (write(ready[1], locked ? "y" : "n", 1) != 1)
                _exit(1);
            usleep(useconds_t(holdMilliseconds) * 1000);
            unlink(Native("TMP~SPF").c_str());
            _exit(0);
        }
        char answer = 0;
        ASSERT_EQ(read(ready[0], &answer, 1), 1);
        ASSERT_EQ(answer, 'y');
        close(ready[0]);
        close(ready[1]);

        int result = Merge();
        if (holdMilliseconds < 1000) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Read("PART1.SPF"), Merged(kSaved, kTemporary));
            EXPECT_FALSE(Read("TMP.SPF"));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Read("PART1.SPF"), kSaved);
            EXPECT_EQ(Read("TMP.SPF"), kTemporary);
        }
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        // The holder died holding an empty journal, as a crash right after its creation leaves
        // one: the next call drops it and merges.
        if (holdMilliseconds >= 1000) {
            EXPECT_EQ(Merge(), 1);
            EXPECT_EQ(Read("PART1.SPF"), Merged(kSaved, kTemporary));
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"PART1.SPF"});
    }
}

// Links where the journal or the temporary file is expected are never followed: 0, nothing
// created, written or removed, wherever the link points.
TEST_F(MergeJournalTest, LinksAreNeverFollowed) {
    enum class Make { DanglingJournal, JournalToAFile, JournalHardLink, TemporaryToAFile };
    struct Case {
        const char* name;
        Make make;
    };
    const Case cases[] = {
        {"the journal a dangling symbolic link", Make::DanglingJournal},
        {"the journal a symbolic link to a file outside", Make::JournalToAFile},
        {"the journal a hard link to a file outside", Make::JournalHardLink},
        {"the temporary file a symbolic link to a readable file", Make::TemporaryToAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        std::filesystem::remove(Outside("created.txt"));
        Write("PART1.SPF", kSaved);
        if (c.make != Make::TemporaryToAFile)
            Write("TMP.SPF", kTemporary);
        switch (c.make) {
            case Make::DanglingJournal:
                ASSERT_EQ(symlink("../created.txt", Native("TMP~SPF").c_str()), 0);
                break;
            case Make::JournalToAFile:
                ASSERT_EQ(symlink(Outside("victim.txt").c_str(), Native("TMP~SPF").c_str()), 0);
                break;
            case Make::JournalHardLink:
                ASSERT_EQ(link(Outside("victim.txt").c_str(), Native("TMP~SPF").c_str()), 0);
                break;
            case Make::TemporaryToAFile:
                ASSERT_EQ(symlink(Outside("victim.txt").c_str(), Native("TMP.SPF").c_str()), 0);
                break;
        }

        EXPECT_EQ(Merge(), 0);
        EXPECT_EQ(Read("PART1.SPF"), kSaved);
        EXPECT_FALSE(std::filesystem::exists(Outside("created.txt")));
        EXPECT_EQ(testing_support::FileContent(Outside("victim.txt")), "victim\n");
        if (c.make != Make::TemporaryToAFile) {
            EXPECT_EQ(Read("TMP.SPF"), kTemporary);
        }
        std::vector<std::string> names = {"PART1.SPF", "TMP.SPF"};
        if (c.make != Make::TemporaryToAFile)
            names.push_back("TMP~SPF");
        EXPECT_EQ(Names(), names);
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_symlink(
                        Native(c.make == Make::TemporaryToAFile ? "TMP.SPF" : "TMP~SPF"), error) ||
                    c.make == Make::JournalHardLink)
            << "the link is kept";
        EXPECT_EQ(std::filesystem::hard_link_count(Outside("victim.txt")),
                  c.make == Make::JournalHardLink ? 2u : 1u);
    }
}

struct Rewrite {
    std::string path;
    std::string content;
    bool sameSize;
};

// Another program writing the temporary file: appending to it, or rewriting it in place with as
// many bytes (its time of last write then tells).
void RewriteTemporaryFile(void* context) {
    const Rewrite& rewrite = *static_cast<const Rewrite*>(context);
    testing_support::WriteFile(rewrite.path, rewrite.content);
    if (rewrite.sameSize) {
        struct stat status = {};
        stat(rewrite.path.c_str(), &status);
        timespec times[2] = {status.st_atim, status.st_mtim};
        times[1].tv_sec += 1;
        utimensat(AT_FDCWD, rewrite.path.c_str(), times, 0);
    }
}

// The temporary file changes after its first two blocks were copied: the merge is undone (0, the
// saved file as before, the temporary file kept as the writer left it), and the next call merges
// the new content whole.
TEST_F(MergeJournalTest, TemporaryFileChangedWhileCopiedIsNotMerged) {
    const std::string temporary = Program(1300, 'Z') + "M17\n";
    for (bool sameSize : {false, true}) {
        SCOPED_TRACE(sameSize ? "rewritten with as many bytes" : "appended to");
        Clear();
        Write("PART1.SPF", kSaved);
        Write("TMP.SPF", temporary);
        std::string changed = sameSize ? Program(1300, 'W') + "M17\n" : temporary + "N99 M30\n";
        Rewrite rewrite = {Native("TMP.SPF"), changed, sameSize};
        // Read 1 is the saved file's tail, 2 and 3 the first two blocks of the copy.
        faults::RunBefore(FaultOperation::Read, 4, RewriteTemporaryFile, &rewrite);

        EXPECT_EQ(Merge(), 0);
        faults::Reset();
        EXPECT_EQ(Read("PART1.SPF"), kSaved);
        EXPECT_EQ(Read("TMP.SPF"), changed);
        EXPECT_EQ(Merge(), 1);
        EXPECT_EQ(Read("PART1.SPF"), Merged(kSaved, changed));
        EXPECT_EQ(Names(), std::vector<std::string>{"PART1.SPF"});
    }
}

}  // namespace
