// The scripted NC variable service (tests/common/scripted_nc_service.h) as the unit tests observe
// it: each bind, refusal and read logged in order, and any call or argument the client must not
// make a test failure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../common/scripted_nc_service.h"
#include "com_test_support.h"

namespace com_test {

using scripted::Answer;
using scripted::ChannelPath;
using scripted::kMaxChannelsPath;
using scripted::Shape;

// Runs the scripted NC service on the COM functions linked into the test and turns what it reports
// into log entries or test failures. The service registers itself as its own observer, so the
// callbacks of its base class arrive in the private overrides below. Binds, refusals and reads go
// to the caller's log in the order they happen.
inline const scripted::OleFunctions& LinkedOle() {
    static const scripted::OleFunctions ole = {&SysAllocStringLen, &SysStringLen,
                                               &SafeArrayCreateVector};
    return ole;
}

inline HRESULT FillShape(Shape shape, int32_t value, LONG lowerBound, VARIANT* out) {
    return scripted::FillShape(LinkedOle(), shape, value, lowerBound, out);
}

class FakeNcService : public scripted::NcService, private scripted::NcObserver {
  public:
    // The log stays the caller's: it is written without a null check and must outlive the service.
    // Services given the same log record their order relative to one another, told apart by the
    // name in each entry.
    FakeNcService(std::string machine, std::vector<std::string>* log, bool bindable = true)
        : scripted::NcService(machine, bindable, LinkedOle()), log_(log) {
        Observe(this);
    }

  private:
    void Bound(const scripted::NcService& service) override {
        log_->push_back("bind " + service.name());
    }
    void Refused(const scripted::NcService& service) override {
        log_->push_back("refuse " + service.name());
    }
    void Read(const scripted::NcService& service, const std::string& path,
              const std::vector<std::string>& problems) override {
        log_->push_back("read " + service.name() + " " + path);
        // ADD_FAILURE does not end the function, so one read can report several problems.
        for (const std::string& problem : problems)
            ADD_FAILURE() << service.name() << ": read of " << path << ": " << problem;
    }
    void Unexpected(const scripted::NcService& service, const std::string& what) override {
        ADD_FAILURE() << service.name() << ": unexpected " << what;
    }

    std::vector<std::string>* log_;
};

}  // namespace com_test
