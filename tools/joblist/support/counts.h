// A count in words: "1 line", "2 lines".
#pragma once

#include <string>

namespace joblist_tool {

inline std::string Counted(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

inline std::string LineCount(long long count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

}  // namespace joblist_tool
