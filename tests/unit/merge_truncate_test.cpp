// The merge cuts the saved file only when the copy ends before the old end: a copy that reaches
// or passes the old end already ends the file, and cutting it anyway made the merge into a large
// file cost a walk of the file system over the whole file.
#include <gtest/gtest.h>

#include <string>

#include "merge/subprogram_merge.h"
#include "platform/faults.h"
#include "platform/stream.h"
#include "test_support.h"

namespace {

using platform::FaultOperation;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;
namespace faults = platform::faults;

struct TruncateCase {
    const char* name;
    std::string tail;  // from the "M17" to the saved file's end
    std::string copy;  // the temporary file
    int truncates;  // of the saved file
};

const std::string kHead = "N10 G0 X0\nN20 G1 X5\n";

const TruncateCase kCases[] = {
    {"copy shorter than the old tail", "M17\nN30 X1\nN40 X2\n", "M30\n", 1},
    {"copy exactly as long as the old tail", "M17\nN30\n", "M30\nN31\n", 0},
    {"copy longer than the old tail", "M17\n", "M17\nN30 X9\nM30\n", 0},
};

TEST(MergeTruncate, OnlyACopyShorterThanTheOldTailCutsTheFile) {
    TemporaryFolder folder;
    for (const TruncateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder.File("PART1.SPF"), kHead + c.tail);
        WriteFile(folder.File("TMP.SPF"), c.copy);
        faults::Reset();
        EXPECT_EQ(MergeSubprogram((folder.path() + "\\PART1.SPF").c_str()), 1);
        // The journal is emptied once as it is released, whatever the saved file needs.
        EXPECT_EQ(faults::OperationCount(FaultOperation::Truncate), c.truncates + 1);
        faults::Reset();
        EXPECT_EQ(FileContent(folder.File("PART1.SPF")), kHead + c.copy);
        EXPECT_EQ(FileContent(folder.File("TMP.SPF")), "<missing>");
    }
}

}  // namespace
