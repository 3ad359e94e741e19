// Names and meanings of the library's result codes, taken from the public header's table.
#pragma once

#include <cstdint>

namespace joblist_tool {

// "JOB_BAD_CHANNEL"; "JOB_UNKNOWN" for a value the header does not list.
const char* ResultName(int code);
// The header's wording, e.g. "the channel argument cannot be resolved".
const char* ResultMeaning(int code);

}  // namespace joblist_tool
