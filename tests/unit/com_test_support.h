// Helpers for tests of the native COM layer: UTF-16 literals from ASCII, owned BSTRs, and a
// fixture that proves no COM memory is left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com.h"
#include "platform/faults.h"
#include "platform/posix/posix_seams.h"

namespace com_test {

inline std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

inline std::string Narrow(const OLECHAR* wide) {
    std::string out;
    for (; wide != nullptr && *wide != 0; ++wide)
        out += static_cast<char>(*wide);
    return out;
}

inline platform::UniqueBstr MakeBstr(const std::string& ascii) {
    std::u16string wide = Wide(ascii);
    return platform::UniqueBstr(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
}

// Every test leaves as many COM blocks alive as it found and no fault planned.
class ComMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::faults::Reset();
        liveAtStart_ = platform::faults::LiveBlockCount();
    }
    void TearDown() override {
        platform::faults::Reset();
        EXPECT_EQ(platform::faults::LiveBlockCount(), liveAtStart_) << "COM memory leaked";
    }
    int LiveBlocks() const { return platform::faults::LiveBlockCount() - liveAtStart_; }

  private:
    int liveAtStart_ = 0;
};

}  // namespace com_test
