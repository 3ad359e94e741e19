/*
 * Groups the command lines of the kept records by NC with a linear search, so both the NCs and
 * each one's lines stay in first-seen order.
 */
#include "analysis/nc_summary.h"

#include <algorithm>

namespace joblist_tool {

NcSummary SummariseByNc(const KeptLines& lines) {
    NcSummary summary;
    summary.linesLeftOut = lines.leftOut;
    for (size_t i = 0; i < lines.Size(); ++i) {
        LineRecord record = lines.At(i);
        for (SentCommand& sent : record.sent) {
            auto share = std::find_if(summary.ncs.begin(), summary.ncs.end(),
                                      [&sent](const NcShare& s) { return s.nc == sent.nc; });
            if (share == summary.ncs.end())
                share = summary.ncs.insert(summary.ncs.end(), NcShare{sent.nc, {}});
            // The search and the new share's name read sent.nc, so the move comes last.
            share->commands.push_back(
                NcReceipt{std::move(sent), record.piece.fileLine, record.line});
            ++summary.commandLines;
        }
    }
    return summary;
}

}  // namespace joblist_tool
