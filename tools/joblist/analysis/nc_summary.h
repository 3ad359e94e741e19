// What each NC receives from a run, as an operator checks it before pressing start: the command
// lines of the records sorted by the NC the host sends them to, each NC's in the order the host
// carries them out (the order of the CommandFile).
#pragma once

#include <string>
#include <vector>

#include "analysis/line_record.h"

namespace joblist_tool {

// One command line an NC receives, with the job line that wrote it.
struct NcReceipt {
    SentCommand command;
    size_t fileLine = 0;  // 0: a line the job list does not hold (check's blanked copy)
    long long line = 0;   // the library's count
};

struct NcShare {
    std::string nc;  // empty: the NC reached without a machine name
    std::vector<NcReceipt> commands;
};

struct NcSummary {
    std::vector<NcShare> ncs;  // in the order the CommandFile first names them
    size_t commandLines = 0;
    // Records not kept, whose command lines the summary cannot hold: it is then of the first
    // lines only.
    size_t linesLeftOut = 0;
};

NcSummary SummariseByNc(const KeptLines& lines);

}  // namespace joblist_tool
