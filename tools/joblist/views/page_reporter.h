// A page: one HTML page on stdout, a job list at a time, under a header that says what it was made
// from; the summary on stderr.
#pragma once

#include <memory>

#include "views/reporter.h"

namespace joblist_tool {

std::unique_ptr<Reporter> MakePageReporter();

}  // namespace joblist_tool
