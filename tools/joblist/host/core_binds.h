// The binds of the command's own core within one run. Without --nc-variables the core binds the
// machine's registered NC variable service. Where there is none, the system's answer costs on
// every SELECT line what it cost on the first (under Wine 1.7 ms: the running object table asked
// in another process, twice), so a name that could not be bound is not asked again within the
// run: like the drive, the services are taken as they were when the run first asked. With
// --nc-variables the command's own services answer, each bind told in the trace, and nothing is
// remembered.
#pragma once

namespace joblist_tool {

// For the length of one run of the core.
class RememberingBindFailures {
  public:
    explicit RememberingBindFailures(bool remember);
    RememberingBindFailures(const RememberingBindFailures&) = delete;
    RememberingBindFailures& operator=(const RememberingBindFailures&) = delete;
    ~RememberingBindFailures();

  private:
    bool remember_;
};

}  // namespace joblist_tool
