// The start-up memo of profile answers: each distinct request reaches the bound function once, a
// repeat gets the same result and the same buffer bytes, and the binding is restored afterwards.
#include "settings/profile_memo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "profile/profile_files.h"
#include "settings/settings.h"

namespace {

std::vector<std::string> gCalls;

std::string Text(const char* text) {
    return text != nullptr ? text : "<null>";
}

// Answers with a text that names the request, and a key list for a null key.
DWORD WINAPI CountedString(const char* section, const char* key, const char* defaultValue,
                           char* buffer, DWORD size, const char* file) {
    gCalls.push_back("s " + Text(section) + "/" + Text(key) + "/" + Text(defaultValue) + "/" +
                     std::to_string(size) + "/" + Text(file));
    if (size == 0)
        return 0;
    if (key == nullptr) {
        // "a\0bb\0\0", truncated as the platform's reader does when it does not fit
        const char list[] = "a\0bb\0";
        DWORD length = size >= sizeof list ? DWORD(sizeof list - 1) : size - 2;
        memcpy(buffer, list, length);
        buffer[length] = '\0';
        return length;
    }
    std::string answer = Text(section) + "." + Text(key) + "." + Text(defaultValue);
    snprintf(buffer, size, "%s", answer.c_str());
    return static_cast<DWORD>(strlen(buffer));
}

UINT WINAPI CountedInt(const char* section, const char* key, INT defaultValue, const char* file) {
    gCalls.push_back("i " + Text(section) + "/" + Text(key) + "/" + std::to_string(defaultValue) +
                     "/" + Text(file));
    return static_cast<UINT>(defaultValue + 1);
}

class ProfileMemoTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = gProfileBinding;
        gProfileBinding.ReadProfileString = &CountedString;
        gProfileBinding.ReadProfileInt = &CountedInt;
        gCalls.clear();
    }
    void TearDown() override { gProfileBinding = saved_; }

    // One read into a buffer that starts as the callers' buffers do: all zero.
    static std::string Read(const char* section, const char* key, const char* defaultValue,
                            DWORD size, const char* file, DWORD* result) {
        std::vector<char> buffer(size + 1, '\0');
        *result = gProfileBinding.ReadProfileString(section, key, defaultValue, buffer.data(), size,
                                                    file);
        return std::string(buffer.data(), buffer.size());
    }

    ProfileBinding saved_;
};

TEST_F(ProfileMemoTest, EachDistinctRequestIsMadeOnceAndRepeatsGetTheSameBytes) {
    const struct {
        const char* section;
        const char* key;
        const char* defaultValue;
        DWORD size;
        const char* file;
    } requests[] = {
        {"NC1", "TEXT", "", 256, "chan_en.txt"},
        {"NC1", "TEXT", "", 16, "chan_en.txt"},         // another size
        {"NC1", "TEXT", "x", 256, "chan_en.txt"},       // another default
        {"NC1", "TEXT", "", 256, "chan_gr.txt"},        // another file
        {"nc1", "TEXT", "", 256, "chan_en.txt"},        // another spelling is another request
        {"own", nullptr, "", 512, "NetNames.ini"},      // the key list
        {"own", nullptr, "", 4, "NetNames.ini"},        // the key list, truncated
        {"own", "owner", nullptr, 32, "NetNames.ini"},  // a null default
        {"own", "owner", "", 0, "NetNames.ini"},        // no room at all
    };
    const size_t count = sizeof requests / sizeof requests[0];
    std::vector<std::string> first;
    std::vector<DWORD> firstResults;
    {
        ProfileMemo memo;
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < count; ++i) {
                const auto& r = requests[i];
                SCOPED_TRACE(testing::Message() << "round " << round << ", request " << i);
                DWORD result = 0;
                std::string bytes = Read(r.section, r.key, r.defaultValue, r.size, r.file, &result);
                if (round == 0) {
                    first.push_back(bytes);
                    firstResults.push_back(result);
                } else {
                    EXPECT_EQ(bytes, first[i]);
                    EXPECT_EQ(result, firstResults[i]);
                }
            }
        }
        EXPECT_EQ(gCalls.size(), count);
        EXPECT_EQ(ProfileMemo::CallsMade(), static_cast<int32_t>(count));

        EXPECT_EQ(gProfileBinding.ReadProfileInt("Program", "Ignore", 0, "tav.ini"), 1u);
        EXPECT_EQ(gProfileBinding.ReadProfileInt("Program", "Ignore", 0, "tav.ini"), 1u);
        EXPECT_EQ(gProfileBinding.ReadProfileInt("Program", "Ignore", 5, "tav.ini"), 6u);
        EXPECT_EQ(gCalls.size(), count + 2);
    }
    // Afterwards every read reaches the bound function again.
    EXPECT_EQ(gProfileBinding.ReadProfileString, &CountedString);
    EXPECT_EQ(gProfileBinding.ReadProfileInt, &CountedInt);
    DWORD result = 0;
    Read("NC1", "TEXT", "", 256, "chan_en.txt", &result);
    EXPECT_EQ(gCalls.size(), count + 3);
}

TEST_F(ProfileMemoTest, AnInnerMemoSharesTheOuterOneAndLeavesItInPlace) {
    DWORD result = 0;
    {
        ProfileMemo outer;
        Read("NC1", "TEXT", "", 256, "chan_en.txt", &result);
        {
            ProfileMemo inner;
            Read("NC1", "TEXT", "", 256, "chan_en.txt", &result);  // known to the outer memo
            Read("NC2", "TEXT", "", 256, "chan_en.txt", &result);
        }
        // The inner memo's end neither restored the binding nor forgot the answers.
        Read("NC2", "TEXT", "", 256, "chan_en.txt", &result);
        EXPECT_EQ(gCalls.size(), 2u);
        EXPECT_EQ(ProfileMemo::CallsMade(), 2);
        EXPECT_NE(gProfileBinding.ReadProfileString, &CountedString);
    }
    EXPECT_EQ(gProfileBinding.ReadProfileString, &CountedString);
}

}  // namespace

// With the core's reader bound, the memo stands in front of the system's functions that the
// reader leaves some files to (on Win32), and natively, where there are none, it stays out.
class CoreReaderMemoTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = gProfileBinding;
        savedSystem_ = profile::SystemFunctions();
        gProfileBinding.ReadProfileString = profile::ProfileString();
        gProfileBinding.ReadProfileInt = profile::ProfileInt();
        gCalls.clear();
    }
    void TearDown() override {
        gProfileBinding = saved_;
        profile::SetSystemFunctions(savedSystem_);
    }

    ProfileBinding saved_;
    profile::SystemReads savedSystem_;
};

TEST_F(CoreReaderMemoTest, StandsInFrontOfTheSystemFunctionsAndNeverOfTheReader) {
    const struct {
        const char* name;
        profile::SystemReads system;
        bool remembered;  // the memo stands in front of the system's functions
    } rows[] = {
        {"no system functions: no memo", {nullptr, nullptr}, false},
        {"system functions: remembered", {&CountedString, &CountedInt}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        profile::SetSystemFunctions(row.system);
        gCalls.clear();
        {
            ProfileMemo memo;
            EXPECT_EQ(gProfileBinding.ReadProfileString, profile::ProfileString());
            EXPECT_EQ(gProfileBinding.ReadProfileInt, profile::ProfileInt());
            profile::SystemReads during = profile::SystemFunctions();
            EXPECT_EQ(during.readString != row.system.readString, row.remembered);
            if (row.remembered) {
                char buffer[64];
                for (int i = 0; i < 2; ++i) {
                    EXPECT_EQ(during.readString("s", "k", "d", buffer, sizeof buffer, "x.ini"),
                              strlen("s.k.d"));
                    EXPECT_STREQ(buffer, "s.k.d");
                    EXPECT_EQ(during.readInt("s", "n", 4, "x.ini"), 5u);
                }
                EXPECT_EQ(gCalls.size(), 2u);
                EXPECT_EQ(ProfileMemo::CallsMade(), 2);
            }
        }
        profile::SystemReads after = profile::SystemFunctions();
        EXPECT_EQ(after.readString, row.system.readString);
        EXPECT_EQ(after.readInt, row.system.readInt);
    }
}
