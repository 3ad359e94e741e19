// Every diagnostic line starts with "joblist:" so that it stands out from the library's own.
#include "diagnostics.h"

#include <cstdio>

namespace joblist_tool {

void Diagnostics::Trace(const std::string& message) const {
    if (trace_)
        std::fprintf(stderr, "joblist: trace: %s\n", message.c_str());
}

void Diagnostics::Warn(const std::string& message) const {
    std::fprintf(stderr, "joblist: warning: %s\n", message.c_str());
}

void Diagnostics::Error(const std::string& message) const {
    std::fprintf(stderr, "joblist: error: %s\n", message.c_str());
}

}  // namespace joblist_tool
