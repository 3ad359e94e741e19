// A job list the tool may hand to the library: an existing regular file that can be read.
#pragma once

#include <string>

namespace joblist_tool {

// Opens a job list for reading, without blocking and only when it is a regular file: a FIFO or a
// device is refused rather than waited on. -1 with the reason ("is a directory", "No such file or
// directory", ...).
int OpenJobListFile(const std::string& path, std::string& reason);

// A job list the tool may hand to the library: an existing regular file that can be read. False
// with the reason.
bool CheckJobListFile(const std::string& path, std::string& reason);

}  // namespace joblist_tool
