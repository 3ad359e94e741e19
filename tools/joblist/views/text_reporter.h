// Text: the CommandFile (or the --explain table, or check's diagnostics) on stdout, the diagnostics
// of a run and every summary on stderr.
#pragma once

#include <memory>

#include "host/invocation.h"
#include "views/reporter.h"

namespace joblist_tool {

std::unique_ptr<Reporter> MakeTextReporter(const Options& options);

}  // namespace joblist_tool
