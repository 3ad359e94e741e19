// What the tool's two services answered the library, so that the tool can name the lines that
// the library leaves out without a word (a program the drive lacks, a channel not assigned).
#pragma once

#include <string>

namespace joblist_tool {

class ServiceEvents {
  public:
    virtual ~ServiceEvents() = default;
    // An existence query found no program `name` in `programDirectory`, the directory as the
    // library addressed it on the drive ("\MPF.DIR", "\WKS.DIR\SHAFT.WPD").
    virtual void ProgramMissing(const std::string& programDirectory, const std::string& name) {
        (void)programDirectory;
        (void)name;
    }
    // The NC variable service of `machine` ("" for the NC reached without a machine name)
    // answered that `channel` is not assigned; `bound` is false when no service could be bound
    // for that machine at all.
    virtual void ChannelNotAssigned(const std::string& machine, long channel, bool bound) {
        (void)machine;
        (void)channel;
        (void)bound;
    }
};

}  // namespace joblist_tool
