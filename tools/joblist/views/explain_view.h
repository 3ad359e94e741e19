// The text view of a run's analysis (run --explain): a table of the job lines, each beside the
// command lines it wrote, or the library's reason for writing none, with what the services
// answered for it.
#pragma once

#include <cstdio>

#include "analysis/recorded_run.h"
#include "host/invocation.h"

namespace joblist_tool {

// Whether the table is coloured on that stream: --color always or never, else a terminal that is
// not "dumb" and no NO_COLOR (set to anything but the empty string).
bool UsesColor(ColorWhen when, std::FILE* stream);

// The table, then what each NC receives.
// The table, then what each NC receives.
void PrintExplanation(const KeptLines& lines, bool color, std::FILE* out);

}  // namespace joblist_tool
