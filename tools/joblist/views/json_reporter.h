// JSON: one object on stdout, the CommandFile's lines in it.
#pragma once

#include <memory>

#include "views/reporter.h"

namespace joblist_tool {

std::unique_ptr<Reporter> MakeJsonReporter();

}  // namespace joblist_tool
