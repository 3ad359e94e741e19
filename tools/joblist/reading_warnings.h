// Warnings about how the library reads a job list, found by reading it as the library does.
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"

namespace joblist_tool {

// Warnings about how the library reads the file: a byte-order mark, a lone CR, NUL bytes, long
// lines, for the job list `path` named `name` in messages. One pass; gives the number of pieces,
// the lines the library counts. Beyond kKeptWarnings in `diagnostics` a warning is only counted in
// leftOut.
long long ReadingWarnings(const std::string& name, const std::string& path,
                          std::vector<JobDiagnostic>& diagnostics, size_t& leftOut);

}  // namespace joblist_tool
