// What each note of the library's run becomes in check, the server and the pages: the warning
// (its code, severity and words) at the token it concerns, or nothing.
#include "analysis/line_warnings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "joblist.h"

namespace {

using joblist_tool::JobDiagnostic;
using joblist_tool::LineRecord;
using joblist_tool::LineWarnings;
using joblist_tool::Severity;

// A line with all four tokens and text after them; the columns of its tokens.
constexpr char kLine[] = "SELECT \\MPF.DIR\\A.MPF CH=T_MAIN DISKX tail\n";
constexpr size_t kProgramColumn = 8, kChannelColumn = 23, kFourthColumn = 33, kTailColumn = 39;

struct NoteCase {
    LineNote note;
    const char* code;  // null: the note is no warning
    Severity severity;
    size_t column;
    std::string message;
};

std::string Words(LineNote note) {
    return LineNoteText(note);
}

const std::vector<NoteCase>& Cases() {
    static const std::vector<NoteCase> cases = {
        {LineNote::kSelectOutsideSelectMode, nullptr, Severity::kNote, 0, ""},
        {LineNote::kProgramNotFound, "missing-program", Severity::kWarning, kProgramColumn,
         "program A.MPF is not in \\MPF.DIR on the drive; the library leaves the line out"},
        {LineNote::kChannelNotAssigned, "channel-not-assigned", Severity::kWarning, kChannelColumn,
         "channel 3 of NC NC1 is not assigned; the library leaves the SELECT line out"},
        {LineNote::kNoNcVariableService, "no-nc-variable-service", Severity::kWarning,
         kChannelColumn,
         "no NC variable service for NC NC1; the library leaves the SELECT line out"},
        {LineNote::kNoFileService, "no-file-service", Severity::kWarning, kProgramColumn,
         "no program drive (--drive) lists the wildcard; the line writes nothing"},
        {LineNote::kListingNotRequested, "nothing-listed", Severity::kWarning, kProgramColumn,
         Words(LineNote::kListingNotRequested)},
        {LineNote::kNothingListed, "nothing-listed", Severity::kWarning, kProgramColumn,
         "no program on the drive matches \\MPF.DIR\\A.MPF; the line writes nothing"},
        {LineNote::kChannelArgumentNotRead, "channel-not-read", Severity::kNote, kChannelColumn,
         Words(LineNote::kChannelArgumentNotRead)},
        {LineNote::kExtraArgumentIgnored, "ignored-argument", Severity::kWarning, kFourthColumn,
         "'DISKX' is left out: " + Words(LineNote::kExtraArgumentIgnored)},
        {LineNote::kExtraArgumentNotDisk, "ignored-argument", Severity::kWarning, kFourthColumn,
         "'DISKX' is left out: " + Words(LineNote::kExtraArgumentNotDisk)},
        {LineNote::kTextAfterTokens, "ignored-argument", Severity::kWarning, kTailColumn,
         "'tail' is left out: " + Words(LineNote::kTextAfterTokens)},
        {LineNote::kOtherWorkpiece, nullptr, Severity::kNote, 0, ""},
        {LineNote::kNotScanned, nullptr, Severity::kNote, 0, ""},
    };
    return cases;
}

LineRecord RecordWith(LineNote note) {
    LineRecord record;
    record.line = 4;
    record.piece = {kLine, 7, 1};
    record.result = JOB_DONE;
    record.resolved = true;
    record.machineSwitch = true;
    record.targets = {{"NC1", 3}};
    record.path = "\\MPF.DIR\\A.MPF";
    record.notes = {note};
    return record;
}

std::vector<JobDiagnostic> WarningsOf(const LineRecord& record) {
    std::vector<JobDiagnostic> diagnostics;
    size_t leftOut = 0;
    LineWarnings warnings("cell.job", diagnostics, 0, leftOut);
    warnings.Line(record);
    EXPECT_EQ(leftOut, 0u);
    return diagnostics;
}

TEST(LineWarnings, TheTableHoldsEveryNoteOnce) {
    std::set<int> notes;
    for (const NoteCase& row : Cases())
        EXPECT_TRUE(notes.insert(static_cast<int>(row.note)).second) << LineNoteCode(row.note);
    for (int note = 0; note <= static_cast<int>(LineNote::kNotScanned); ++note)
        EXPECT_EQ(notes.count(note), 1u)
            << "no row for " << LineNoteCode(static_cast<LineNote>(note));
}

TEST(LineWarnings, EachNoteGivesItsWarningAtItsToken) {
    for (const NoteCase& row : Cases()) {
        SCOPED_TRACE(LineNoteCode(row.note));
        std::vector<JobDiagnostic> found = WarningsOf(RecordWith(row.note));
        if (row.code == nullptr) {
            EXPECT_EQ(found.size(), 0u);
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].code, row.code);
        EXPECT_EQ(found[0].severity, row.severity);
        EXPECT_EQ(found[0].message, row.message);
        EXPECT_EQ(found[0].file, "cell.job");
        EXPECT_EQ(found[0].line, 7u);
        EXPECT_EQ(found[0].column, row.column);
    }
}

// The line's note and its warning name one condition by one code, as a page shows both side by
// side; a note that is no warning keeps a code of its own.
TEST(LineWarnings, ANoteAndItsWarningShareTheirCode) {
    std::set<std::string> warningCodes;
    for (const NoteCase& row : Cases()) {
        if (row.code != nullptr)
            warningCodes.insert(row.code);
    }
    for (const NoteCase& row : Cases()) {
        SCOPED_TRACE(LineNoteCode(row.note));
        if (row.code != nullptr)
            EXPECT_STREQ(LineNoteCode(row.note), row.code);
        else
            EXPECT_EQ(warningCodes.count(LineNoteCode(row.note)), 0u);
    }
}

// A warning spans the token it concerns, where the editor underlines it; text after the tokens is
// no token, and its warning marks a place.
TEST(LineWarnings, EachWarningSpansItsToken) {
    const std::map<size_t, size_t> ends = {{kProgramColumn, 22},
                                           {kChannelColumn, 32},
                                           {kFourthColumn, 38},
                                           {kTailColumn, kTailColumn}};
    for (const NoteCase& row : Cases()) {
        if (row.code == nullptr)
            continue;
        SCOPED_TRACE(LineNoteCode(row.note));
        std::vector<JobDiagnostic> found = WarningsOf(RecordWith(row.note));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].endColumn, ends.at(row.column));
    }
}

// The notes of a line that did not run to its end are not told: its fault is.
TEST(LineWarnings, AFaultyLineGivesNoWarning) {
    LineRecord record = RecordWith(LineNote::kProgramNotFound);
    record.result = JOB_BAD_CHANNEL;
    EXPECT_TRUE(WarningsOf(record).empty());
}

// An UNLOAD line's wildcard that listed nothing on one NC but wrote for another is no warning.
TEST(LineWarnings, NothingListedOnOneTargetIsNoWarningWhenAnotherWrote) {
    LineRecord record = RecordWith(LineNote::kNothingListed);
    record.commandLines = 2;
    EXPECT_TRUE(WarningsOf(record).empty());
}

}  // namespace
