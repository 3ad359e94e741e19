// The records a view keeps: packed one after the other, each given back whole, found by its line
// of the file (a long line has a record a piece), and past the bound only counted.
#include "analysis/line_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "joblist.h"

namespace {

using joblist_tool::KeptLines;
using joblist_tool::LineRecord;

LineRecord Record(long long line, size_t fileLine, size_t firstColumn, const std::string& text) {
    LineRecord record;
    record.line = line;
    record.piece = {text, fileLine, firstColumn};
    record.piece.loneCr = 3;
    record.piece.nul = std::string::npos;
    record.result = JOB_DONE;
    return record;
}

// Every member a view reads, and a few of each list.
LineRecord Full() {
    LineRecord record = Record(7, 6, 1, "SELECT /MPF/A.MPF CH=T_MAIN\n");
    record.resolved = record.machineSwitch = true;
    record.targets = {{"NC1", 1}, {"", -1}};
    record.path = "\\MPF.DIR\\A.MPF";
    record.questions = {{"nc", "ReadVariables NC1 /NCK/Configuration/maxnumChannels", "2"},
                        {"file", "FindPrograms RX://domain/HD-NC/MPF.DIR A.MPF flags 0x0", ""}};
    record.commandLines = 1;
    record.commands = {"JOBLIST: SELECT 01 \\MPF.DIR\\A.MPF -NC=NC1", ""};
    record.sent = {{CommandLineKind::kSelect, "\\MPF.DIR\\A.MPF", "NC1", 1, true},
                   {CommandLineKind::kCopy, "B.MPF", "", -1, false}};
    record.notes = {LineNote::kExtraArgumentIgnored, LineNote::kTextAfterTokens};
    return record;
}

// The blank line at `index` of a run.
LineRecord Blank(size_t index) {
    return Record(static_cast<long long>(index + 1), index + 1, 1, "\n");
}

void ExpectSame(const LineRecord& a, const LineRecord& b) {
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.piece.text, b.piece.text);
    EXPECT_EQ(a.piece.fileLine, b.piece.fileLine);
    EXPECT_EQ(a.piece.firstColumn, b.piece.firstColumn);
    EXPECT_EQ(a.piece.loneCr, b.piece.loneCr);
    EXPECT_EQ(a.piece.nul, b.piece.nul);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.resolved, b.resolved);
    EXPECT_EQ(a.machineSwitch, b.machineSwitch);
    ASSERT_EQ(a.targets.size(), b.targets.size());
    for (size_t i = 0; i < a.targets.size(); ++i) {
        EXPECT_EQ(a.targets[i].nc, b.targets[i].nc);
        EXPECT_EQ(a.targets[i].channel, b.targets[i].channel);
    }
    EXPECT_EQ(a.path, b.path);
    ASSERT_EQ(a.questions.size(), b.questions.size());
    for (size_t i = 0; i < a.questions.size(); ++i) {
        EXPECT_EQ(a.questions[i].service, b.questions[i].service);
        EXPECT_EQ(a.questions[i].question, b.questions[i].question);
        EXPECT_EQ(a.questions[i].answer, b.questions[i].answer);
    }
    EXPECT_EQ(a.commandLines, b.commandLines);
    EXPECT_EQ(a.commands, b.commands);
    ASSERT_EQ(a.sent.size(), b.sent.size());
    for (size_t i = 0; i < a.sent.size(); ++i) {
        EXPECT_EQ(a.sent[i].kind, b.sent[i].kind);
        EXPECT_EQ(a.sent[i].program, b.sent[i].program);
        EXPECT_EQ(a.sent[i].nc, b.sent[i].nc);
        EXPECT_EQ(a.sent[i].channel, b.sent[i].channel);
        EXPECT_EQ(a.sent[i].disk, b.sent[i].disk);
    }
    EXPECT_EQ(a.notes, b.notes);
}

TEST(KeptLines, EachRecordComesBackWholeBetweenOthers) {
    KeptLines kept(KeptLines::kAllLines);
    kept.Line(Record(5, 5, 1, "; before\n"));
    kept.Line(Full());
    kept.Line(Record(8, 7, 1, "\n"));
    ASSERT_EQ(kept.Size(), 3u);
    ExpectSame(kept.At(1), Full());
    ExpectSame(kept.At(0), Record(5, 5, 1, "; before\n"));
    std::vector<LineRecord> all = kept.All();
    ASSERT_EQ(all.size(), 3u);
    ExpectSame(all[2], Record(8, 7, 1, "\n"));
}

// A record's items run up to the next record's first ones, or to the end of their lists for the
// last: the full record comes back whole wherever it stands among empty ones, with room made for
// the records beforehand or not.
TEST(KeptLines, ARecordsItemsWhereverItStands) {
    struct Case {
        const char* name;
        size_t fullAt, records;
        size_t reserved;  // records reserved for; 0: none
    };
    for (const Case& row : std::vector<Case>{{"alone", 0, 1, 0},
                                             {"first", 0, 3, 0},
                                             {"middle", 1, 3, 2},
                                             {"last", 2, 3, 100},
                                             {"last, room for fewer", 3, 4, 1}}) {
        KeptLines kept(KeptLines::kAllLines);
        if (row.reserved > 0)
            kept.Reserve(row.reserved, 16);
        for (size_t i = 0; i < row.records; ++i)
            kept.Line(i == row.fullAt ? Full() : Blank(i));
        ASSERT_EQ(kept.Size(), row.records) << row.name;
        for (size_t i = 0; i < row.records; ++i) {
            SCOPED_TRACE(std::string(row.name) + ", record " + std::to_string(i));
            ExpectSame(kept.At(i), i == row.fullAt ? Full() : Blank(i));
        }
    }
}

// Each number is kept in as many bytes as it needs: every one comes back as it was at the edges
// of those bytes and of its type, the places' marks (none, unknown) among them.
TEST(KeptLines, NumbersComeBackAtTheirEdges) {
    struct Case {
        long long line;
        size_t column, place;
        int result;
        long channel;
    };
    const size_t npos = std::string::npos;
    const std::vector<Case> cases{
        {0, 1, 0, 0, 0},
        {127, 127, 125, -1, -1},
        {128, 128, 126, 1, 64},
        {-64, 16384, npos, JOB_CLOSED, -65},
        {std::numeric_limits<long long>::max(), npos, joblist_tool::JobPiece::kUnknown,
         std::numeric_limits<int>::min(), std::numeric_limits<long>::max()},
        {std::numeric_limits<long long>::min(), npos - 2, npos - 3, std::numeric_limits<int>::max(),
         std::numeric_limits<long>::min()}};
    KeptLines kept(KeptLines::kAllLines);
    std::vector<LineRecord> records;
    for (const Case& row : cases) {
        LineRecord record = Full();
        record.line = row.line;
        record.piece.firstColumn = row.column;
        record.piece.loneCr = record.piece.nul = row.place;
        record.piece.fileLine = row.column;
        record.result = row.result;
        record.commandLines = row.column;
        record.targets[0].channel = record.sent[1].channel = row.channel;
        records.push_back(record);
        kept.Line(record);
    }
    ASSERT_EQ(kept.Size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        ExpectSame(kept.At(i), records[i]);
    }
}

// A long line's pieces are records of the same line of the file, in the order read; a line the
// run did not read, or a blank one between, has its own or none.
TEST(KeptLines, TheRecordsOfALineOfTheFile) {
    KeptLines kept(KeptLines::kAllLines);
    kept.Line(Record(1, 1, 1, "LOAD /MPF/A.MPF\n"));
    kept.Line(Record(2, 2, 1, std::string(499, 'A')));
    kept.Line(Record(3, 2, 500, "BC\n"));
    kept.Line(Record(4, 4, 1, "COPY /MPF/B.MPF\n"));
    struct Case {
        size_t fileLine;
        std::vector<long long> lines;  // the library's lines of its records
    };
    for (const Case& row : std::vector<Case>{{1, {1}}, {2, {2, 3}}, {3, {}}, {4, {4}}, {9, {}}}) {
        std::vector<long long> found;
        for (const LineRecord& record : kept.OfFileLine(row.fileLine))
            found.push_back(record.line);
        EXPECT_EQ(found, row.lines) << "file line " << row.fileLine;
    }
}

TEST(KeptLines, PastTheBoundRecordsAreCounted) {
    KeptLines kept(2);
    kept.Reserve(100, 0);  // never room for more than it keeps
    for (long long line = 1; line <= 5; ++line)
        kept.Line(Record(line, size_t(line), 1, "LOAD /MPF/A.MPF\n"));
    EXPECT_EQ(kept.Size(), 2u);
    EXPECT_EQ(kept.leftOut, 3u);
    EXPECT_TRUE(kept.OfFileLine(3).empty());
    KeptLines none(0);
    none.Line(Full());
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.leftOut, 1u);
}

}  // namespace
