// A scripted host file service for the tests: which programs exist at which address, what a
// listing request writes into the ListingFile, and a log of every call in order.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "joblist.h"
#include "platform/platform.h"
#include "platform/stream.h"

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

class FakeHostFileService : public HostFileService {
  public:
    // An existence query for the name at the address sets the count to `count`; for anything
    // else the count is left as the library set it.
    void AddProgram(const std::string& address, const std::string& name, LONG count = 1) {
        programs_[{address, name}] = count;
    }
    // A listing request for the address replaces the ListingFile with this text (line feeds
    // reach the disk as CR LF, as a Windows service writes them). Without an entry the request
    // empties the file.
    void SetListing(const std::string& address, const std::string& text) {
        listings_[address] = text;
    }
    // A listing request for the address leaves the ListingFile as it is, like a failing service.
    void LeaveListingAlone(const std::string& address) { untouched_.push_back(address); }

    const std::vector<ServiceCall>& calls() const { return calls_; }
    // Calls the library must never make: IUnknown, or outputs not set to 0 before the call.
    int forbiddenCalls() const { return forbiddenCalls_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override {
        ++forbiddenCalls_;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ++forbiddenCalls_;
        return 1;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        ++forbiddenCalls_;
        return 1;
    }
    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) override {
        return Answer("FindPrograms", address, listingPath, flags, name, reserved, count);
    }
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved,
                                                   LONG* count) override {
        return Answer("FindProgramsSingleNc", address, listingPath, flags, name, reserved, count);
    }

  private:
    HRESULT Answer(const char* operation, BSTR address, BSTR listingPath, LONG flags, BSTR name,
                   LONG* reserved, LONG* count) {
        ServiceCall call{operation, AnsiOf(address), AnsiOf(listingPath), flags, AnsiOf(name)};
        calls_.push_back(call);
        if (*reserved != 0 || *count != 0)
            ++forbiddenCalls_;
        if (call.listingPath.empty()) {
            auto found = programs_.find({call.address, call.name});
            if (found != programs_.end())
                *count = found->second;
            return S_OK;
        }
        for (const std::string& untouched : untouched_) {
            if (untouched == call.address)
                return E_FAIL;
        }
        auto listing = listings_.find(call.address);
        platform::Stream file;
        if (!file.Open(call.listingPath.c_str(), platform::StreamMode::WriteText))
            return E_FAIL;
        if (listing != listings_.end())
            file.WriteText(listing->second.c_str());
        *count = 7;  // not read by the library
        *reserved = 99;
        return S_OK;
    }

    std::map<std::pair<std::string, std::string>, LONG> programs_;
    std::map<std::string, std::string> listings_;
    std::vector<std::string> untouched_;
    std::vector<ServiceCall> calls_;
    int forbiddenCalls_ = 0;
};

}  // namespace testing_support
