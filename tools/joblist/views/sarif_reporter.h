// SARIF: one log on stdout, the summary on stderr.
#pragma once

#include <memory>

#include "views/reporter.h"

namespace joblist_tool {

std::unique_ptr<Reporter> MakeSarifReporter();

}  // namespace joblist_tool
