// The command-line writer against the previous implementation (tests/reference): lines of every
// shape (with and without a directory, NC name, " DISK" and comment; line feeds in the searched
// pieces), written after fillers that put the line on, before and after the end of the stream's
// buffer, in a text and a binary stream, with and without a failed write. Results, error states
// and every byte of the files must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "joblist/command_line.h"
#include "platform/faults.h"
#include "platform/stream.h"
#include "reference/reference_command_line.h"
#include "test_support.h"

namespace {

using platform::Stream;
using platform::StreamMode;
namespace faults = platform::faults;

struct LineCase {
    const char* name;
    TextPiece prefix;
    TextPiece directory;
    TextPiece file;
    TextPiece after;
    CommandSuffixes suffixes;
};

CommandSuffixes Suffixes(const char* ncName, bool disk, const char* comment) {
    CommandSuffixes suffixes;
    suffixes.ncName = ncName;
    suffixes.disk = disk;
    suffixes.comment = comment;
    return suffixes;
}

const std::vector<LineCase>& Cases() {
    static const std::vector<LineCase> cases = {
        {"load with comment",
         {"JOBLIST: LOAD ", 14, true},
         {"\\MPF.DIR", 8, false},
         {"PART00001.MPF", 13, true},
         {"", 0, true},
         Suffixes(nullptr, false, "part 1 of it")},
        {"copy to NC",
         {"JOBLIST: COPY ", 14, true},
         {"\\WKS.DIR\\SHAFT.WPD", 18, false},
         {"SH00001.MPF", 11, true},
         {" -m", 3, true},
         Suffixes("NC1", false, nullptr)},
        {"every suffix",
         {"JOBLIST: SELECT 01 ", 19, true},
         {"\\MPF.DIR", 8, false},
         {"A.MPF", 5, true},
         {"", 0, true},
         Suffixes("NC2", true, "c")},
        {"no directory",
         {"JOBLIST: UNLOAD ", 16, true},
         {nullptr, 0, true},
         {"B.MPF", 5, true},
         {"", 0, true},
         Suffixes(nullptr, true, nullptr)},
        {"line feeds in searched pieces",
         {"JOBLIST: LOAD ", 14, true},
         {"\nC:\\DIR\n\n", 9, false},
         {"X", 1, true},
         {"", 0, true},
         Suffixes("N\nC", false, "a\nb\n")},
        {"empty pieces",
         {"", 0, true},
         {"", 0, false},
         {"", 0, true},
         {"", 0, true},
         Suffixes("", false, "")},
        {"long directory",
         {"JOBLIST: LOAD ", 14, true},
         {"\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.DIR\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.WPD",
          82, false},
         {"FILE.MPF", 8, true},
         {"", 0, true},
         Suffixes(nullptr, false, nullptr)},
    };
    return cases;
}

// The kind only tells an observer what the line is; the reference writes the text alone.
bool WriteLoadLine(Stream& stream, TextPiece prefix, TextPiece directory, TextPiece file,
                   TextPiece after, const CommandSuffixes& suffixes) {
    return WriteProgramCommandLine(stream, CommandLineKind::kLoad, prefix, directory, file, after,
                                   suffixes);
}

// The filler, then the line three times; the results and the error state in front of the bytes.
std::string Written(bool (*writer)(Stream&, TextPiece, TextPiece, TextPiece, TextPiece,
                                   const CommandSuffixes&),
                    const LineCase& line, StreamMode mode, size_t filler, int failedWrite,
                    const std::string& path) {
    std::string result;
    {
        Stream stream;
        EXPECT_TRUE(stream.Open(path.c_str(), mode));
        std::string text(filler, 'f');
        EXPECT_TRUE(stream.WriteText(text.data(), text.size()));
        if (failedWrite != 0)
            faults::FailNth(platform::FaultOperation::Write, failedWrite);
        for (int i = 0; i < 3; ++i)
            result +=
                writer(stream, line.prefix, line.directory, line.file, line.after, line.suffixes)
                    ? 'T'
                    : 'F';
        result += stream.HasError() ? 'E' : '-';
        faults::Reset();
    }
    return result + testing_support::FileContent(path);
}

TEST(CommandLineReferenceTest, WritesWhatTheReferenceWritesAtEveryBufferPosition) {
    testing_support::TemporaryFolder folder;
    const size_t buffer = platform::kStreamBufferSize;
    for (const LineCase& line : Cases()) {
        for (StreamMode mode : {StreamMode::WriteText, StreamMode::WriteBinary}) {
            for (size_t back = 0; back <= 200; ++back) {
                for (int failedWrite : {0, 1, 2}) {
                    size_t filler = buffer - back;
                    SCOPED_TRACE(std::string(line.name) + ", room " + std::to_string(back) +
                                 (mode == StreamMode::WriteText ? ", text" : ", binary") +
                                 ", failed write " + std::to_string(failedWrite));
                    std::string got =
                        Written(WriteLoadLine, line, mode, filler, failedWrite, folder.File("got"));
                    std::string want = Written(reference::WriteProgramCommandLine, line, mode,
                                               filler, failedWrite, folder.File("want"));
                    ASSERT_EQ(got, want);
                    // The lines reached the file: a check that both writers really wrote.
                    ASSERT_GT(want.size(), 4 + filler);
                }
            }
        }
    }
}

}  // namespace
