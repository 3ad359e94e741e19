// The reporter of the command line's --format (--json, --explain).
#pragma once

#include <memory>

#include "host/invocation.h"
#include "views/reporter.h"

namespace joblist_tool {

std::unique_ptr<Reporter> MakeReporter(const Options& options);

}  // namespace joblist_tool
