// The merge beside files of another user, as in a shared workpiece folder where others may create
// files: nothing another user made is applied or merged, and what they leave at the journal's
// name is moved out of the way where the folder allows it. The merge runs in a child process that
// drops to nobody; the files of "another user" are made by chown. Needs root, and is skipped
// otherwise.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

constexpr uid_t kOwner = 65534;  // nobody: the user whose merges these are
constexpr uid_t kOther = 4242;   // anyone else with the right to create files in the folder

const std::string kSaved = Program(900, 'X') + "M17\n" + Program(300, 'Y');
const std::string kTemporary = "N1 X1\nM17\nM30 ; new\n";

enum class Folder { Open, Sticky };

class MergeOtherUsersTest : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: the files of another user are made with chown, and the "
                            "merge runs in a child that drops to nobody";
        chmod(scratch_.path().c_str(), 0755);
    }

    std::string Native(const std::string& name) const { return scratch_.File("WKS/" + name); }
    std::string Windows(const std::string& name) const {
        return scratch_.File("WKS") + "\\" + name;
    }

    // A fresh workpiece folder that everyone may create files in; sticky: where only a file's
    // owner (or the folder's, root) may rename or remove it.
    void MakeFolder(Folder folder) const {
        std::filesystem::remove_all(scratch_.File("WKS"));
        std::filesystem::create_directory(scratch_.File("WKS"));
        chmod(scratch_.File("WKS").c_str(), folder == Folder::Sticky ? 01777 : 0777);
    }
    void WriteAs(uid_t user, const std::string& name, const std::string& content,
                 mode_t mode = 0644) const {
        testing_support::WriteFile(Native(name), content);
        ASSERT_EQ(chown(Native(name).c_str(), user, user), 0);
        ASSERT_EQ(chmod(Native(name).c_str(), mode), 0);
    }
    std::optional<std::string> Read(const std::string& name) const {
        std::string content;
        if (!testing_support::ReadFile(Native(name), &content))
            return std::nullopt;
        return content;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.File("WKS")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The merge of PART1.SPF as kOwner; its result, or -1 when the child could not become kOwner.
    int MergeAsOwner() const {
        std::string path = Windows("PART1.SPF");
        pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kOwner) != 0 || setuid(kOwner) != 0)
                _exit(99);
            _exit(MergeSubprogram(path.c_str()));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? WEXITSTATUS(status) : -1;
    }

    merge_journal::Identity IdentityOf(const std::string& name) const {
        struct stat status = {};
        stat(Native(name).c_str(), &status);
        return {uint64_t(status.st_dev), uint64_t(status.st_ino)};
    }

    testing_support::TemporaryFolder scratch_;
};

// What another user leaves at the journal's name beside the owner's program and temporary file:
// in an open folder it is moved aside untouched and the merge runs; in a sticky folder, where
// the owner cannot move it, the call answers 0 and touches nothing. A file the owner may not even
// read could be the journal of that user's running merge: it gets the time a held journal gets
// (2 to 3 seconds) first.
TEST_F(MergeOtherUsersTest, WhatAnotherUserLeftAtTheJournalsNameIsNeverApplied) {
    const std::string whole =
        merge_journal::Encode(merge_journal::ForMerge("PART1.SPF", kSaved, kTemporary));
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
        bool link;  // a symbolic link to a file outside instead
    };
    const Case cases[] = {
        {"an empty file", "", 0644, false},
        {"a torn journal", whole.substr(0, 50), 0644, false},
        {"a journal that names the owner's program", whole, 0644, false},
        {"a file the owner may not read", "", 0600, false},
        {"a symbolic link to a file outside", "", 0, true},
    };
    testing_support::WriteFile(scratch_.File("outside.txt"), "outside\n");
    for (Folder folder : {Folder::Open, Folder::Sticky}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                std::string(folder == Folder::Sticky ? "sticky folder, " : "open folder, ") +
                c.name);
            MakeFolder(folder);
            WriteAs(kOwner, "PART1.SPF", kSaved);
            WriteAs(kOwner, "TMP.SPF", kTemporary);
            if (c.link) {
                ASSERT_EQ(symlink(scratch_.File("outside.txt").c_str(), Native("TMP~SPF").c_str()),
                          0);
                ASSERT_EQ(lchown(Native("TMP~SPF").c_str(), kOther, kOther), 0);
            } else {
                WriteAs(kOther, "TMP~SPF", c.content, c.mode);
            }

            int result = MergeAsOwner();
            ASSERT_NE(result, -1) << "the child could not become nobody";
            EXPECT_EQ(testing_support::FileContent(scratch_.File("outside.txt")), "outside\n");
            const char* planted = folder == Folder::Open ? "TMP~SPF~1" : "TMP~SPF";
            if (c.link) {
                EXPECT_TRUE(std::filesystem::is_symlink(Native(planted)));
            } else {
                EXPECT_EQ(Read(planted), c.content) << "moved, never changed";
            }
            if (folder == Folder::Open) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(Read("PART1.SPF"), Merged(kSaved, kTemporary));
                EXPECT_EQ(Names(), (std::vector<std::string>{"PART1.SPF", "TMP~SPF~1"}));
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(Read("PART1.SPF"), kSaved);
                EXPECT_EQ(Read("TMP.SPF"), kTemporary);
                EXPECT_EQ(Names(), (std::vector<std::string>{"PART1.SPF", "TMP.SPF", "TMP~SPF"}));
            }
        }
    }
}

// The attack on a shared folder: another user reads the owner's program (readable to all) and
// its stat, and plants a temporary file and a journal that every check of the journal's content
// lets through: a merge position of 3, an old tail of their choosing, the temporary file's
// identity, size and time, the program's bytes from the position on as the temporary file's.
// Applied, that journal rewrites the program from byte 3 and cuts it to 512 bytes, and the merge
// that follows appends the planted text: made by the owner, the same files do exactly that (the
// control). Made by another user, the journal is never applied: with the temporary file theirs
// too nothing is merged (0, nothing touched); with the temporary file the owner's (written through
// the permission its group has) the journal is moved aside and the merge is the usual one of what
// that file holds, or, in a sticky folder where it cannot be moved, nothing is touched.
TEST_F(MergeOtherUsersTest, APlantedJournalIsNeverApplied) {
    const std::string program = Program(600, 'X') + "M17\nM30\n";
    const std::string appended = "N999 G0 Z-500 ; planted\n";
    const std::string planted = program.substr(3) + appended;
    auto plant = [&](uid_t journalOwner, uid_t temporaryOwner) {
        WriteAs(kOwner, "PART1.SPF", program);
        WriteAs(temporaryOwner, "TMP.SPF", planted, 0664);
        merge_journal::Fields fields;
        fields.name = "PART1.SPF";
        fields.position = 3;
        fields.oldTail = "M17 ; chosen by another user\n";
        fields.oldTail += std::string(509 - fields.oldTail.size(), '#');
        fields.oldLength = fields.position + fields.oldTail.size();
        fields.fingerprintLength = 3;
        fields.fingerprint = merge_journal::Crc32(program.substr(0, 3));
        fields.saved = IdentityOf("PART1.SPF");
        fields.temporary = IdentityOf("TMP.SPF");
        struct stat status = {};
        stat(Native("TMP.SPF").c_str(), &status);
        fields.temporarySize = uint64_t(status.st_size);
        fields.temporaryModified =
            uint64_t(status.st_mtim.tv_sec) * 1000000000 + uint64_t(status.st_mtim.tv_nsec);
        const std::string journal = merge_journal::Encode(fields);
        WriteAs(journalOwner, "TMP~SPF", journal);
        return journal;
    };

    MakeFolder(Folder::Open);
    plant(kOwner, kOwner);
    EXPECT_EQ(MergeAsOwner(), 1);
    EXPECT_EQ(Read("PART1.SPF"), program + appended) << "the control: the journal is applied";

    const std::vector<std::string> untouched = {"PART1.SPF", "TMP.SPF", "TMP~SPF"};
    for (Folder folder : {Folder::Sticky, Folder::Open}) {
        for (uid_t temporaryOwner : {kOther, kOwner}) {
            SCOPED_TRACE(
                std::string(folder == Folder::Sticky ? "sticky folder" : "open folder") +
                (temporaryOwner == kOther ? ", both planted" : ", the temporary file the owner's"));
            MakeFolder(folder);
            const std::string journal = plant(kOther, temporaryOwner);
            bool moved = folder == Folder::Open && temporaryOwner == kOwner;

            EXPECT_EQ(MergeAsOwner(), moved ? 1 : 0);
            if (moved) {
                EXPECT_EQ(Read("PART1.SPF"), Merged(program, planted));
                EXPECT_EQ(Read("TMP~SPF~1"), journal);
                EXPECT_EQ(Names(), (std::vector<std::string>{"PART1.SPF", "TMP~SPF~1"}));
            } else {
                EXPECT_EQ(Read("PART1.SPF"), program);
                EXPECT_EQ(Read("TMP.SPF"), planted);
                EXPECT_EQ(Read("TMP~SPF"), journal);
                EXPECT_EQ(Names(), untouched);
            }
        }
    }
}

struct Swap {
    std::string from;
    std::string to;
};

void RenameOver(void* context) {
    const Swap& swap = *static_cast<const Swap*>(context);
    std::filesystem::rename(swap.from, swap.to);
}

// A temporary file of another user is never the calling host's content: 0 and nothing touched,
// also when the program holds no "M17" (it is not deleted either), and when it is put at the name
// after the name was looked at, right before the file is opened. The owner's own temporary file
// is merged even when its group may write it: the host chose that.
TEST_F(MergeOtherUsersTest, ATemporaryFileOfAnotherUserIsNotMerged) {
    const std::string noM17 = Program(900, 'X');
    struct Case {
        const char* name;
        std::string saved;
        uid_t user;
        mode_t mode;
        bool late;  // renamed over the owner's temporary file right before the merge opens it
        int result;
    };
    const Case cases[] = {
        {"another user's", kSaved, kOther, 0644, false, 0},
        {"another user's, no M17", noM17, kOther, 0644, false, 0},
        {"another user's, writable by all", kSaved, kOther, 0666, false, 0},
        {"another user's, put in place late", kSaved, kOther, 0644, true, 0},
        {"the owner's, writable by its group", kSaved, kOwner, 0664, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFolder(Folder::Open);
        WriteAs(kOwner, "PART1.SPF", c.saved);
        WriteAs(c.user, c.late ? "PLANTED" : "TMP.SPF", kTemporary, c.mode);
        Swap swap = {Native("PLANTED"), Native("TMP.SPF")};
        platform::faults::Reset();
        if (c.late) {
            WriteAs(kOwner, "TMP.SPF", "N1 X1\nM17\nM30 ; the owner's\n");
            // Opens: the journal, the saved file, then the temporary file.
            platform::faults::RunBefore(platform::FaultOperation::Open, 3, RenameOver, &swap);
        }

        EXPECT_EQ(MergeAsOwner(), c.result);
        platform::faults::Reset();
        if (c.result == 0) {
            EXPECT_EQ(Read("PART1.SPF"), c.saved);
            EXPECT_EQ(Read("TMP.SPF"), kTemporary);
            EXPECT_EQ(Names(), (std::vector<std::string>{"PART1.SPF", "TMP.SPF"}));
        } else {
            EXPECT_EQ(Read("PART1.SPF"), Merged(c.saved, kTemporary));
            EXPECT_EQ(Names(), std::vector<std::string>{"PART1.SPF"});
        }
    }
}

}  // namespace
