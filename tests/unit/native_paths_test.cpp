// The native platform layer's path rules: drive letters only through JOBLIST_DRIVE_<letter>,
// backslashes as separators, and no directory opened as a file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_seams.h"
#include "platform/stream.h"
#include "test_support.h"

namespace {

using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// Sets one environment variable for the test's lifetime.
class ScopedVariable {
  public:
    // A null value removes the variable, so a row can ask for "unset" even when the environment
    // already has it. setenv copies the value but the object keeps the name pointer, so the name
    // must outlive it; the tests pass literals.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() { unsetenv(name_); }

  private:
    const char* name_;
};

// When formed is false the output must be an empty string, so nativePath is "" in those rows.
struct PathCase {
    const char* windowsPath;
    const char* mappedD;  // JOBLIST_DRIVE_D, or null when unset
    bool formed;
    const char* nativePath;
};

// The drive letter is matched in either case, and "d:tmp" gets a separator between folder and
// rest. An empty variable counts as unset. Only a single letter before the colon is a drive: "1:"
// and "RX:" pass through, with just the backslashes turned.
const PathCase kPathCases[] = {
    {"build\\tmp\\JOB1.in", nullptr, true, "build/tmp/JOB1.in"},
    {"/abs/x\\y", nullptr, true, "/abs/x/y"},
    {"d:\\tmp\\job_tmp.in", "/srv/d", true, "/srv/d/tmp/job_tmp.in"},
    {"D:\\tmp", "/srv/d", true, "/srv/d/tmp"},
    {"d:tmp", "/srv/d", true, "/srv/d/tmp"},
    {"d:", "/srv/d", true, "/srv/d"},
    {"d:\\tmp", nullptr, false, ""},
    {"d:\\tmp", "", false, ""},
    {"e:\\tmp", "/srv/d", false, ""},  // each letter has its own variable
    {"1:\\tmp", nullptr, true, "1:/tmp"},
    {"RX://domain/D:/DATA", nullptr, true, "RX://domain/D:/DATA"},
};

TEST(NativePath, DriveLettersOnlyThroughTheirVariable) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(std::string(c.windowsPath) +
                     " with JOBLIST_DRIVE_D=" + (c.mappedD != nullptr ? c.mappedD : "(unset)"));
        ScopedVariable mapping("JOBLIST_DRIVE_D", c.mappedD);
        char native[64];
        EXPECT_EQ(platform::ToNativePath(c.windowsPath, native, sizeof native), c.formed);
        EXPECT_STREQ(native, c.nativePath);
    }
}

// The buffer holds 15 characters and the terminator. The mapped folder alone has 19 characters and
// the second path has 17, so both the mapped and the plain route have to notice the overflow. The
// output is emptied, since a shortened path could name another file.
TEST(NativePath, AResultThatDoesNotFitIsRefusedWhole) {
    ScopedVariable mapping("JOBLIST_DRIVE_D", "/a/long/folder/name");
    char native[16];
    EXPECT_FALSE(platform::ToNativePath("d:\\x", native, sizeof native));
    EXPECT_STREQ(native, "");
    EXPECT_FALSE(platform::ToNativePath("0123456789\\abcdef", native, sizeof native));
    EXPECT_STREQ(native, "");
}

TEST(NativeFiles, AnUnmappedDriveLetterIsNeverAFolderOfTheCurrentDirectory) {
    TemporaryFolder folder;
    ScopedVariable mapping("JOBLIST_DRIVE_Q", nullptr);
    std::string path = "q:\\" + folder.File("x.in");
    EXPECT_EQ(platform::OpenFile(path.c_str(), "wb"), nullptr);
    EXPECT_FALSE(platform::RemoveFile(path.c_str()));
    struct stat info;
    // Opening for writing must not have created anything called "q:" in the current directory,
    // where a colon is an ordinary character in a file name.
    EXPECT_NE(stat("q:", &info), 0);
}

TEST(NativeFiles, AMappedDriveLetterOpensBelowItsFolder) {
    TemporaryFolder folder;
    WriteFile(folder.File("JOB1.job"), "LOAD X\n");
    // The folder string is a temporary that ends with this statement; setenv has copied it by
    // then.
    ScopedVariable mapping("JOBLIST_DRIVE_Q", folder.File("").c_str());
    std::FILE* file = platform::OpenFile("Q:\\JOB1.job", "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

// The read mode needs its own check because fopen on Linux opens a directory for reading and fails
// only at the first read.
TEST(NativeFiles, ADirectoryIsRefusedInEveryMode) {
    TemporaryFolder folder;
    for (const char* mode : {"rb", "wb", "ab", "r+b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(platform::OpenFile(folder.File("").c_str(), mode), nullptr);
    }
    // Stream has to keep the same rule as OpenFile.
    platform::Stream stream;
    EXPECT_FALSE(stream.Open(folder.File("").c_str(), platform::StreamMode::ReadText));
}

}  // namespace
