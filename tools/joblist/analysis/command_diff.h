// What two runs write differently: their CommandFiles as sequences of command lines, compared
// with Myers' shortest edit script, each line with the job line that wrote it; and what each NC
// receives, compared NC by NC in the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fault_reasons.h"
#include "analysis/line_record.h"
#include "analysis/nc_summary.h"

namespace joblist_tool {

// One line of a CommandFile with the job line that wrote it.
struct WrittenLine {
    std::string text;
    std::string file;     // the job list, as the command line named it
    size_t fileLine = 0;  // 0: a line the job list does not hold
};

// Every line of the CommandFile the records wrote, in the host's order.
std::vector<WrittenLine> WrittenLines(const KeptLines& lines, const std::string& file);

// One step of an edit script: a line both sides write, or one only the old (`-`) or the new
// (`+`) side writes, by its place in its side's sequence.
struct EditStep {
    char sign = ' ';      // ' ', '-' or '+'
    size_t oldIndex = 0;  // of ' ' and '-'
    size_t newIndex = 0;  // of ' ' and '+'
};

// The shortest edit script from `before` to `after` (Myers), with the removals of a changed run
// before its additions. Past 2,000 edits between what both ends share, that part is removed and
// added whole, which bounds the search's memory.
std::vector<EditStep> EditScript(const std::vector<std::string>& before,
                                 const std::vector<std::string>& after);

// A line only one side writes. A line that one side writes at one place and the other at
// another is a move: it stands as a removal and an addition, each naming the other.
struct LineChange {
    char sign = '-';   // '-': only the old side writes it; '+': only the new one
    size_t index = 0;  // in its side's CommandFile, from 0
    WrittenLine line;
    bool moved = false;
    WrittenLine movedPlace;  // where the other side writes it, when moved
};

struct CommandFileDiff {
    std::vector<LineChange> changes;  // in the order of the edit script
    size_t oldLines = 0, newLines = 0;
    size_t moves = 0;
};

CommandFileDiff DiffCommandFiles(const std::vector<WrittenLine>& before,
                                 const std::vector<WrittenLine>& after);

// One NC's share of both sides: what it receives before and after, as an edit script over the
// requests (a line's kind, program, channel and DISK; its job line aside).
struct NcChange {
    std::string nc;  // empty: the NC reached without a machine name
    std::vector<NcReceipt> before, after;
    std::vector<EditStep> steps;
    bool changed = false;
};

// Every NC either side names: the new side's in their order, then those only the old side has.
std::vector<NcChange> DiffNcSummaries(const NcSummary& before, const NcSummary& after);

// One side of a diff: the run of a job list on a panel, a drive and NC variables.
struct DiffSide {
    std::string jobList;                    // as the command line named it
    std::string panel, drive, ncVariables;  // empty: none
    int result = 0;
    std::optional<FaultyLine> fault;  // the line that ended the run
    std::vector<WrittenLine> lines;   // its CommandFile, a line each
    NcSummary summary;
};

struct JobListDiff {
    DiffSide before, after;
    CommandFileDiff lines;
    std::vector<NcChange> ncs;
    // The CommandFiles are the same lines and both runs ended alike.
    bool equal = false;
};

JobListDiff DiffRuns(DiffSide before, DiffSide after);

}  // namespace joblist_tool
