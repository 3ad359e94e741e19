// The job-line split and parse against the previous implementation (tests/reference), over lines at
// the edges of the single-pass scan: every cut character before, inside and after each token, the
// 499-character boundary, NUL, CR, tabs, lower case, bytes above 0x7F, lines that go on past a line
// feed. Views, results and every byte of the buffer must be the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "joblist/job_line.h"
#include "reference/reference_job_line.h"

namespace {

std::vector<std::string> TrickyLines() {
    std::vector<std::string> lines = {
        "",
        "\n",
        " \t \n",
        "LOAD /MPF/PART00000.MPF #part 0 of the shift\n",
        "copy /WKS/SHAFT/SH00001.MPF NC=NC1 ; old target\n",
        "select part1.mpf ch = 1 disk #first\n",
        "Load\tpart1.mpf\tnc=nc1\n",
        "LOAD A\r\n",
        "LOAD A\rB C\r\n",
        "LOAD A B C D E F\n",
        "LOAD A B C D (x\n",
        "LOAD A B C D#x(y\n",
        "LOAD A B C D;#\n",
        "LOAD A B C D\n(x\n",
        "LOAD A\n#comment (x\n",
        "LOAD A\n;\n",
        "LOAD\n",
        "LOAD#\n",
        "LOAD(\n",
        "#\n",
        "(\n",
        ";\n",
        "##((;;\n",
        "COPY A CH = = 1 (x\n",
        "COPY A C H = 1\n",
        "COPY A  \t CH\t=\t1 DISK\n",
        "COPY A C\tH#\n",
        "COPY A CH=1 DISK EXTRA#c(r;s\n",
        "COPY \xe4\xf6\xfc \xff\x80 \xa0x\n",
        "copy abcdefghijklmnopqrstuvwxyz{|}~`@[]\n",
        "SELECT\n",
        "SELECTX A\n",
        "SELEC A\n",
        "LOADS A\n",
        "LOA A\n",
        " \t COPY A\n",
        "\tselect a b c d\n",
        std::string("LOAD A\0B C\n", 11),
        std::string("LOAD\0 A\n", 8),
        std::string("LOAD A B\0(x #y\n", 15),
        std::string("LOAD A #x\0(y\n", 13),
        std::string("\0LOAD A\n", 8),
    };
    // The 499-character boundary: one token, a token ending at 498 and one at 499, a channel
    // argument whose blanks are dropped near the end, cut characters in the last places.
    std::string longToken(499, 'a');
    lines.push_back(longToken);
    lines.push_back("LOAD " + std::string(494, 'b'));
    lines.push_back("LOAD " + std::string(493, 'b') + "\n");
    lines.push_back("LOAD " + std::string(492, 'b') + " c");
    lines.push_back("LOAD B C" + std::string(488, ' ') + " =1");
    lines.push_back("LOAD B" + std::string(491, ' ') + "#x");
    lines.push_back("LOAD B" + std::string(492, ' ') + "(");
    lines.push_back("COPY P " + std::string(490, 'c') + " D");
    lines.push_back("COPY P C = " + std::string(487, 'd') + ";");
    lines.push_back(std::string(200, ' ') + "LOAD " + std::string(127, 'x') + " " +
                    std::string(128, 'y') + " #" + std::string(30, 'z'));
    // Every cut character, the line feed and each blank at each place of a short line.
    const std::string base = "copy /w/s/p.m c h=1 disk extra";
    for (char c : {'(', ';', '#', '\n', ' ', '\t', '\0', '\r'}) {
        for (size_t at = 0; at <= base.size(); ++at) {
            std::string line = base;
            line.insert(at, 1, c);
            lines.push_back(line + "\n");
        }
    }
    return lines;
}

// Both implementations on copies of the same 500-byte buffer.
struct Outcome {
    char buffer[kJobLineBufferSize];
    JobLine line;
    int16_t result;
    CommandKind kind;
};

void Prepare(Outcome* outcome, const std::string& text, char fill) {
    memset(outcome->buffer, fill, sizeof outcome->buffer);
    size_t length = text.size() < kJobLineBufferSize - 1 ? text.size() : kJobLineBufferSize - 1;
    memcpy(outcome->buffer, text.data(), length);
    outcome->buffer[length] = '\0';
    outcome->kind = kNoCommand;
}

ptrdiff_t OffsetIn(const char* view, const char* buffer) {
    return view == nullptr ? -1 : view - buffer;
}

void ExpectSame(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(OffsetIn(got.line.commandWord, got.buffer),
              OffsetIn(want.line.commandWord, want.buffer));
    EXPECT_EQ(OffsetIn(got.line.programArgument, got.buffer),
              OffsetIn(want.line.programArgument, want.buffer));
    EXPECT_EQ(OffsetIn(got.line.channelArgument, got.buffer),
              OffsetIn(want.line.channelArgument, want.buffer));
    EXPECT_EQ(OffsetIn(got.line.extraArgument, got.buffer),
              OffsetIn(want.line.extraArgument, want.buffer));
    EXPECT_EQ(OffsetIn(got.line.comment, got.buffer), OffsetIn(want.line.comment, want.buffer));
    EXPECT_EQ(std::string(got.buffer, sizeof got.buffer),
              std::string(want.buffer, sizeof want.buffer));
}

// Runs `run` on each tricky line, in a buffer filled past its terminator with 0 and with 0xFF,
// once for the current and once for the previous implementation, and compares the outcomes.
template <typename Run>
void ForEachTrickyLine(Run run) {
    for (const std::string& text : TrickyLines()) {
        for (char fill : {'\0', '\xff'}) {
            SCOPED_TRACE(testing::Message() << "line \"" << text << "\" fill " << int(fill));
            Outcome got;
            Outcome want;
            Prepare(&got, text, fill);
            Prepare(&want, text, fill);
            run(got, want);
            ExpectSame(got, want);
        }
    }
}

TEST(JobLineReference, SplitMatchesThePreviousImplementation) {
    ForEachTrickyLine([](Outcome& got, Outcome& want) {
        EXPECT_EQ(ClassifyCommand(got.buffer), reference::ClassifyCommand(want.buffer));
        got.result = SplitJobLine(got.buffer, &got.line);
        want.result = reference::SplitJobLine(want.buffer, &want.line);
    });
}

TEST(JobLineReference, ParseMatchesThePreviousImplementation) {
    ForEachTrickyLine([](Outcome& got, Outcome& want) {
        got.result = ParseJobLine(got.buffer, &got.line, &got.kind);
        want.result = reference::ParseJobLine(want.buffer, &want.line, &want.kind);
    });
}

}  // namespace
