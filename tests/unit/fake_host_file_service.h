// The scripted host file service (tests/common/scripted_file_service.h) as the unit tests observe
// it: a log of every call in order, and a count of the calls the library must never make.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "../common/scripted_file_service.h"
#include "joblist.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"

namespace testing_support {

struct ServiceCall {
    std::string operation;  // "FindPrograms" or "FindProgramsSingleNc"
    std::string address;
    std::string listingPath;
    long flags;
    std::string name;

    bool operator==(const ServiceCall& other) const {
        return operation == other.operation && address == other.address &&
               listingPath == other.listingPath && flags == other.flags && name == other.name;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ServiceCall& call) {
    return out << call.operation << "(" << call.address << ", \"" << call.listingPath << "\", 0x"
               << std::hex << call.flags << std::dec << ", " << call.name << ")";
}

inline std::string AnsiOf(BSTR text) {
    if (text == nullptr)
        return "<null>";
    std::string out(SysStringLen(text) + 1, '\0');
    platform::WideToAnsi(text, SysStringLen(text), &out[0], out.size());
    out.resize(SysStringLen(text));
    return out;
}

class FakeHostFileService : public scripted::FileService, private scripted::FileServiceObserver {
  public:
    FakeHostFileService() { Observe(this); }

    const std::vector<ServiceCall>& calls() const { return calls_; }
    // Calls the library must never make: IUnknown, or outputs not set to 0 before the call.
    int forbiddenCalls() const { return forbiddenCalls_; }

  private:
    std::string AnsiOf(BSTR text) override { return testing_support::AnsiOf(text); }
    std::string NativePath(const std::string& windowsPath) override {
        char native[4096];
        return platform::ToNativePath(windowsPath.c_str(), native, sizeof native) ? native : "";
    }
    void Called(const scripted::FileServiceCall& call, bool outputsPreset, LONG) override {
        calls_.push_back({call.operation, call.address, call.listingPath, call.flags, call.name});
        if (!outputsPreset)
            ++forbiddenCalls_;
    }
    void Unexpected(const char*) override { ++forbiddenCalls_; }

    std::vector<ServiceCall> calls_;
    int forbiddenCalls_ = 0;
};

}  // namespace testing_support
