#include "analysis/line_record.h"

#include <algorithm>

namespace joblist_tool {

bool LineRecord::Has(LineNote note) const {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

void KeptLines::Line(const LineRecord& record) {
    if (lines.size() < kKeptLines)
        lines.push_back(record);
    else
        ++leftOut;
}

}  // namespace joblist_tool
