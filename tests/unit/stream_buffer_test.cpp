// The stream layer's own read and write buffers: line reads that copy whole runs must give exactly
// what reading one character at a time gives, wherever the stream's blocks split the text, and
// buffered text must reach the file, its length and a failed write exactly as direct writes would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/line_cut.h"
#include "platform/faults.h"
#include "platform/stream.h"
#include "test_support.h"

namespace {

using platform::FaultOperation;
using platform::Stream;
using platform::StreamMode;
namespace faults = platform::faults;
using testing_support::FileContent;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

// The reference: one character at a time, CR LF read as LF, at most capacity - 1 per line.
std::vector<std::string> ReferenceLines(const std::string& bytes, size_t capacity) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            c = bytes[++i];
        line += c;
        if (c == '\n' || line.size() == capacity - 1) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<std::string> StreamLines(const std::string& path, size_t capacity) {
    Stream stream;
    std::vector<std::string> lines;
    EXPECT_TRUE(stream.Open(path.c_str(), StreamMode::ReadText));
    std::vector<char> buffer(capacity + 1, 'S');
    size_t length;
    while (stream.ReadLine(buffer.data(), capacity, &length)) {
        EXPECT_EQ(buffer[capacity], 'S') << "written past the capacity";
        lines.push_back(std::string(buffer.data(), length));
    }
    return lines;
}

// Lines of every length from 0 to 600 with LF, CR LF, lone CRs and CR CR LF, so that line breaks
// and carriage returns fall on and next to every block boundary.
std::string MixedText() {
    std::string text;
    const char* endings[] = {"\n", "\r\n", "\r", "\r\r\n", "x\r"};
    for (int length = 0; length <= 600; ++length) {
        text += std::string(size_t(length), char('a' + length % 26));
        text += endings[length % 5];
    }
    return text;
}

TEST(StreamBuffers, LineReadsAgreeWithReadingCharacterByCharacter) {
    TemporaryFolder folder;
    const std::string cases[] = {MixedText(),
                                 std::string(4095, 'y') + "\r",
                                 std::string(4096, 'z') + "\r\n" + std::string(4095, 'w') + "\r\n",
                                 std::string(8191, 'v') + "\r\r\n",
                                 std::string(platform::kStreamBufferSize - 1, 'u') + "\r\nu\r",
                                 std::string(platform::kStreamBufferSize, 't') + "\r\n"};
    for (size_t row = 0; row < sizeof cases / sizeof cases[0]; ++row) {
        WriteFile(folder.File("in.job"), cases[row]);
        for (size_t capacity : {2u, 3u, 17u, 500u, 5000u}) {
            SCOPED_TRACE("row " + std::to_string(row) + ", capacity " + std::to_string(capacity));
            EXPECT_EQ(StreamLines(folder.File("in.job"), capacity),
                      ReferenceLines(cases[row], capacity));
        }
    }
}

// A reader of its own over the same bytes in blocks of `block` bytes, cutting each block by the
// line rule as anything that counts the library's lines does (the command's piece reader): the
// blocks' size must not matter, and the lines must be the stream's.
std::vector<std::string> CutLines(const std::string& bytes, size_t block, size_t capacity) {
    size_t at = 0, blockEnd = 0;
    auto fill = [&]() {
        at = blockEnd;
        blockEnd = std::min(bytes.size(), blockEnd + block);
        return at < blockEnd;
    };
    std::vector<std::string> lines;
    for (;;) {
        std::string line;
        bool ends = false;
        while (!ends && line.size() < capacity - 1 && (at < blockEnd || fill())) {
            lines::LineCut cut =
                lines::CutLine(bytes.data() + at, blockEnd - at, capacity - 1 - line.size());
            line.append(bytes, at, cut.copied);
            at += cut.consumed;
            ends = cut.end == lines::LineEnd::kLineFeed;
            if (cut.end == lines::LineEnd::kReturnAtEnd) {
                ends = fill() && bytes[at] == '\n';
                at += ends ? 1 : 0;
                if (!ends)
                    line += '\r';
            }
        }
        if (ends)
            line += '\n';
        if (line.empty())
            return lines;
        lines.push_back(line);
    }
}

TEST(StreamBuffers, LineReadsAreTheLineCutOverAnyBlocks) {
    TemporaryFolder folder;
    const std::string cases[] = {MixedText(), std::string(998, 'y') + "\r\r\n\r",
                                 std::string("A\0B\r\0\n\0", 8)};
    for (size_t row = 0; row < sizeof cases / sizeof cases[0]; ++row) {
        WriteFile(folder.File("in.job"), cases[row]);
        for (size_t capacity : {2u, 3u, 500u}) {
            std::vector<std::string> streamed = StreamLines(folder.File("in.job"), capacity);
            for (size_t block : {1u, 2u, 3u, 499u, 500u, 8192u}) {
                SCOPED_TRACE("row " + std::to_string(row) + ", capacity " +
                             std::to_string(capacity) + ", blocks of " + std::to_string(block));
                EXPECT_EQ(CutLines(cases[row], block, capacity), streamed);
            }
        }
    }
}

TEST(StreamBuffers, BufferedTextReachesTheFileItsLengthAndSurvivesAFailedWrite) {
    TemporaryFolder folder;
    std::string expected;
    Stream stream;
    ASSERT_TRUE(stream.Open(folder.File("out.in").c_str(), StreamMode::WriteText));
    // Pieces of growing length, each with a line feed, past two blocks.
    for (int i = 0; expected.size() <= 2 * platform::kStreamBufferSize; ++i) {
        std::string piece(size_t(i), 'p');
        piece += '\n';
        ASSERT_TRUE(stream.WriteText(piece.c_str()));
        expected += std::string(size_t(i), 'p') + "\r\n";
    }
    EXPECT_EQ(stream.Length(), int64_t(expected.size())) << "pending text counts";
    faults::Reset();
    faults::FailNth(FaultOperation::Write, 1);
    EXPECT_FALSE(stream.WriteText("lost\n"));
    EXPECT_TRUE(stream.HasError());
    EXPECT_TRUE(stream.WriteText("kept\n"));
    faults::Reset();
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(FileContent(folder.File("out.in")), expected + "kept\r\n");
}

// A text line in pieces must write what WriteText writes for their concatenation and a line feed:
// the same bytes, the same blocks reaching the file (a line copied whole into the buffer's room
// and a line that fills it are both checked), one write operation of the fault seam, and line
// feeds inside pieces that are not plain turned into CR LF as well.
TEST(StreamBuffers, TextLinesInPiecesWriteWhatOneTextWrites) {
    TemporaryFolder folder;
    for (StreamMode mode : {StreamMode::WriteText, StreamMode::WriteBinary}) {
        SCOPED_TRACE(mode == StreamMode::WriteText ? "text" : "binary");
        Stream pieces, whole;
        ASSERT_TRUE(pieces.Open(folder.File("pieces.in").c_str(), mode));
        ASSERT_TRUE(whole.Open(folder.File("whole.in").c_str(), mode));
        for (int line = 0; line < 400; ++line) {
            // Up to 40 characters a piece, a line feed in every third piece that is not plain.
            std::string texts[3];
            platform::TextPiece list[3];
            std::string joined;
            for (int i = 0; i < 3; ++i) {
                size_t length = size_t((line * 7 + i * 13) % 41);
                texts[i] = std::string(length, char('a' + i));
                bool plain = (line + i) % 2 == 0;
                if (!plain && length > 0 && (line + i) % 3 == 0)
                    texts[i][size_t(line) % length] = '\n';
                list[i] = {texts[i].data(), texts[i].size(), plain};
                joined += texts[i];
            }
            faults::Reset();
            ASSERT_TRUE(pieces.WriteTextLine(list, 3));
            EXPECT_EQ(faults::OperationCount(FaultOperation::Write), 1);
            ASSERT_TRUE(whole.WriteText((joined + "\n").c_str()));
            platform::FileInfo a, b;
            ASSERT_TRUE(pieces.Query(&a));
            ASSERT_TRUE(whole.Query(&b));
            ASSERT_EQ(a.size, b.size) << "line " << line;
        }
        faults::Reset();
        faults::FailNth(FaultOperation::Write, 1);
        platform::TextPiece lost = {"lost", 4, true};
        EXPECT_FALSE(pieces.WriteTextLine(&lost, 1));
        EXPECT_TRUE(pieces.HasError());
        faults::Reset();
        EXPECT_TRUE(pieces.Close());
        EXPECT_TRUE(whole.Close());
        EXPECT_EQ(FileContent(folder.File("pieces.in")), FileContent(folder.File("whole.in")));
    }
}

}  // namespace
