// The stream layer: Windows text-mode semantics on both builds, line reads of bounded length, and
// the fault seam that the other tests rely on.
#include "platform/stream.h"
#include "platform/faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using platform::FaultOperation;
using platform::Stream;
using platform::StreamMode;
namespace faults = platform::faults;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// A file that cannot be opened gives an empty list, just as an empty file does, so a caller has to
// expect at least one line to tell the two apart.
std::vector<std::string> ReadAllLines(const std::string& path, size_t capacity) {
    Stream stream;
    std::vector<std::string> lines;
    if (!stream.Open(path.c_str(), StreamMode::ReadText))
        return lines;
    std::vector<char> buffer(capacity);
    while (stream.ReadLine(buffer.data(), capacity))
        lines.push_back(buffer.data());
    return lines;
}

TEST(StreamText, WriteTurnsEveryLineFeedIntoCarriageReturnLineFeed) {
    TemporaryFolder folder;
    Stream stream;
    ASSERT_TRUE(stream.Open(folder.File("out.in").c_str(), StreamMode::WriteText));
    EXPECT_TRUE(stream.WriteText("A\nB\r\n\nC"));
    EXPECT_TRUE(stream.Close());
    // The carriage return already in the text is kept and the line feed after it still gets its
    // own, so B\r\n ends as B\r\r\n. The final C has no line feed and gets no line end.
    EXPECT_EQ(FileContent(folder.File("out.in")), "A\r\nB\r\r\n\r\nC");
}

TEST(StreamText, AppendKeepsWhatTheFileHeld) {
    TemporaryFolder folder;
    WriteFile(folder.File("out.in"), "OLD\r\n");
    Stream stream;
    ASSERT_TRUE(stream.Open(folder.File("out.in").c_str(), StreamMode::AppendText));
    EXPECT_TRUE(stream.WriteText("NEW\n"));
    // Asked before Close: the 5 bytes the file held and the 5 that NEW\n turns into make 10, so
    // the length counts translated bytes, old ones included.
    EXPECT_EQ(stream.Length(), 10);
    stream.Close();
    EXPECT_EQ(FileContent(folder.File("out.in")), "OLD\r\nNEW\r\n");
}

TEST(StreamText, ReadDropsOnlyACarriageReturnBeforeALineFeed) {
    TemporaryFolder folder;
    WriteFile(folder.File("in.job"), "a\r\nb\rc\n\r\r\nlast");
    // The third line starts as \r\r\n and loses one carriage return, not both; the last one has no
    // line feed and must still be returned.
    std::vector<std::string> expected = {"a\n", "b\rc\n", "\r\n", "last"};
    EXPECT_EQ(ReadAllLines(folder.File("in.job"), 500), expected);
}

TEST(StreamText, LongLinesComeInPiecesOfCapacityMinusOne) {
    TemporaryFolder folder;
    // 1,200 characters: pieces of 499, 499 and 202 (the last one with its line feed).
    WriteFile(folder.File("in.job"), std::string(1199, 'x') + "\r\n");
    std::vector<std::string> lines = ReadAllLines(folder.File("in.job"), 500);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 499u);
    EXPECT_EQ(lines[1].size(), 499u);
    EXPECT_EQ(lines[2], std::string(201, 'x') + "\n");
}

TEST(StreamText, CarriageReturnLineFeedAcrossTheReadBufferIsOneLineFeed) {
    TemporaryFolder folder;
    // The CR is the last byte of the layer's first read.
    std::string first(platform::kStreamBufferSize - 1, 'y');
    WriteFile(folder.File("in.job"), first + "\r\nz\n");
    // Twice the buffer size as capacity keeps the first line in one piece: with its line feed it
    // has kStreamBufferSize characters, and a piece may have one less than the capacity.
    std::vector<std::string> lines =
        ReadAllLines(folder.File("in.job"), 2 * platform::kStreamBufferSize);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], first + "\n");
    EXPECT_EQ(lines[1], "z\n");
}

TEST(StreamFaults, NthOperationFailsAndHandlesAreCounted) {
    TemporaryFolder folder;
    faults::Reset();
    int openBefore = faults::OpenStreamCount();
    {
        // No Close in this block: the destructor has to release the file, even after a failed
        // write, for the count below to fall back to openBefore.
        Stream stream;
        faults::FailNth(FaultOperation::Write, 2);
        ASSERT_TRUE(stream.Open(folder.File("out.in").c_str(), StreamMode::WriteText));
        EXPECT_EQ(faults::OpenStreamCount(), openBefore + 1);
        EXPECT_TRUE(stream.WriteText("A"));
        EXPECT_FALSE(stream.WriteText("B"));
        EXPECT_TRUE(stream.HasError());
        EXPECT_TRUE(stream.WriteText("C"));  // a single fault, not a permanent one
    }
    EXPECT_EQ(faults::OpenStreamCount(), openBefore);
    // Counting starts at FailNth: the stream above has already opened once since Reset, yet call 1
    // means the next Open.
    faults::FailNth(FaultOperation::Open, 1);
    Stream stream;
    EXPECT_FALSE(stream.Open(folder.File("out.in").c_str(), StreamMode::ReadText));
    faults::FailNth(FaultOperation::Close, 1);
    ASSERT_TRUE(stream.Open(folder.File("out.in").c_str(), StreamMode::ReadText));
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(faults::OpenStreamCount(), openBefore);  // a failed close still releases the file
    faults::Reset();
}

}  // namespace
