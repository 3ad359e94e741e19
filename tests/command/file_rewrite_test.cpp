// The in-place rewrite of check --fix: the new file takes the old one's name and permissions, an
// abandoned rewrite leaves the file and its folder as they were, and what must not be rewritten
// is refused before anything is written.
#include "host/file_rewrite.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/file_kind.h"

namespace {

using joblist_tool::FileRewrite;

// Each test gets a fresh folder with one file in it, so the entry count shows whether a rewrite
// left a second file behind.
class FileRewriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* base = getenv("TMPDIR");
        folder_ = std::string(base != nullptr ? base : "/tmp") + "/file-rewrite-XXXXXX";
        // mkdtemp replaces the XXXXXX inside folder_'s own buffer, so path_ can only be formed
        // after it.
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
        path_ = folder_ + "/job.job";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a test opens the file. Binary mode keeps the CR LF.
        std::ofstream(path_, std::ios::binary) << "LAOD X\r\n";
    }
    void TearDown() override {
        std::vector<joblist_tool::FolderEntry> entries;
        joblist_tool::ListFolder(folder_, entries);
        // rmdir removes only an empty folder, so every entry goes first; unlink takes a symbolic
        // link itself, not its target.
        for (const auto& entry : entries)
            unlink((folder_ + "/" + entry.name).c_str());
        rmdir(folder_.c_str());
    }
    std::string Content() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    size_t Entries() const {
        std::vector<joblist_tool::FolderEntry> entries;
        joblist_tool::ListFolder(folder_, entries);
        return entries.size();
    }
    std::string folder_, path_;
};

TEST_F(FileRewriteTest, TheNewFileTakesTheNameAndPermissions) {
    // Set explicitly, so that the mode compared below does not hang on the umask the file was
    // created under.
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    {
        FileRewrite rewrite(path_);
        ASSERT_TRUE(rewrite.Ready()) << rewrite.Reason();
        ASSERT_TRUE(rewrite.Write("LOAD X\r\n", 8));
        EXPECT_EQ(Content(), "LAOD X\r\n");  // nothing seen before the commit
        ASSERT_TRUE(rewrite.Commit()) << rewrite.Reason();
    }
    EXPECT_EQ(Content(), "LOAD X\r\n");
    struct stat info;
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileRewriteTest, AnAbandonedRewriteLeavesNothing) {
    {
        FileRewrite rewrite(path_);
        ASSERT_TRUE(rewrite.Ready()) << rewrite.Reason();
        // The block ends without Commit, so the checks after it see what the destructor leaves.
        ASSERT_TRUE(rewrite.Write("LOAD", 4));
    }
    EXPECT_EQ(Content(), "LAOD X\r\n");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileRewriteTest, AFileChangedMeanwhileIsLeftAsItIsNow) {
    FileRewrite rewrite(path_);
    ASSERT_TRUE(rewrite.Ready()) << rewrite.Reason();
    ASSERT_TRUE(rewrite.Write("LOAD X\r\n", 8));
    // Another name put in its place, as an editor saves: a new inode.
    std::ofstream(folder_ + "/other", std::ios::binary) << "COPY Y\n";
    ASSERT_EQ(rename((folder_ + "/other").c_str(), path_.c_str()), 0);
    EXPECT_FALSE(rewrite.Commit());
    EXPECT_EQ(Content(), "COPY Y\n");
    // The rewrite is still alive here, so the refused Commit itself must have removed the new
    // file; "other" has become job.job, which is the one entry.
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileRewriteTest, RefusesWhatMustNotBeRewritten) {
    std::string link = folder_ + "/link.job";
    // The link's target is relative to its own folder and is an ordinary writable file, so only
    // being a link can be the ground for refusal.
    ASSERT_EQ(symlink("job.job", link.c_str()), 0);
    std::string readOnly = folder_ + "/read-only.job";
    std::ofstream(readOnly) << "LAOD\n";
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{link, "symbolic link"},
                 {readOnly, "read-only"},
                 {folder_, "not a regular file"},
                 {folder_ + "/missing.job", "No such file"}};
    for (const auto& c : cases) {
        FileRewrite rewrite(c.path);
        EXPECT_FALSE(rewrite.Ready()) << c.path;
        EXPECT_NE(rewrite.Reason().find(c.reason), std::string::npos)
            << c.path << ": " << rewrite.Reason();
    }
    // job.job, link.job and read-only.job: no refusal added a file, and missing.job was not
    // created.
    EXPECT_EQ(Entries(), 3u);
    EXPECT_EQ(Content(), "LAOD X\r\n");
}

}  // namespace
