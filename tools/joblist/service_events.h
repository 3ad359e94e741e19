// What the tool's two services were asked by the library and what they answered, for a listener
// that records a run line by line.
#pragma once

#include <string>

namespace joblist_tool {

class ServiceEvents {
  public:
    virtual ~ServiceEvents() = default;
    // `service` is "file" or "nc"; the question and the answer are in the words of --trace
    // ("FindProgramsSingleNc RX://.../MPF.DIR PART1.MPF flags 0x0", "1 found").
    virtual void Asked(const char* service, const std::string& question,
                       const std::string& answer) = 0;
};

}  // namespace joblist_tool
