// The text view of a run's analysis (run --explain): a table of the job lines, each beside the
// command lines it wrote, or the library's reason for writing none, with what the services
// answered for it.
#pragma once

#include <cstdio>

#include "analysis/recorded_run.h"

namespace joblist_tool {

// The table, then what each NC receives. `width`: the columns of the terminal (TerminalWidth), 0
// for none: the table then cuts nothing.
void PrintExplanation(const KeptLines& lines, bool color, std::FILE* out, size_t width);

}  // namespace joblist_tool
