// Names and meanings of the library's result codes, taken from the public header's table.
#pragma once

#include <cstdint>

namespace joblist_tool {

// "JOB_BAD_CHANNEL"; "JOB_UNKNOWN" for a value the header does not list.
const char* ResultName(int code);
// The header's wording, e.g. "the channel argument cannot be resolved".
const char* ResultMeaning(int code);
// The meaning of a result by its name; null for a name the header does not list.
const char* ResultMeaningOfName(const char* name);

}  // namespace joblist_tool
