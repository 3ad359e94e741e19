// The native ANSI code page: Windows-1252 both ways, with the best fit of WideCharToMultiByte.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

// Converts single characters and short strings between the ANSI code page and UTF-16, checking the
// returned count along with the text. Byte 0 is left out of the round trip because AnsiToWide
// reads a terminated string, where a zero byte would just be an empty one.
TEST(CodePage, Windows1252RoundTripsEveryByte) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char ansi[2] = {static_cast<char>(byte), '\0'};
        OLECHAR wide[2];
        ASSERT_EQ(platform::AnsiToWide(ansi, wide, 2), 1);
        char back[2];
        ASSERT_EQ(platform::WideToAnsi(wide, 1, back, sizeof back), 1);
        EXPECT_EQ(back[0], ansi[0]);
    }
}

TEST(CodePage, CharactersOutside1252GetTheirBestFit) {
    const struct {
        char16_t wide;
        char ansi;
    } cases[] = {{u'\u20AC', '\x80'}, {u'\u03A9', 'O'}, {u'\u0100', 'A'}, {u'\u4E00', '?'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wide));
        char out[2];
        ASSERT_EQ(platform::WideToAnsi(&c.wide, 1, out, sizeof out), 1);
        EXPECT_EQ(out[0], c.ansi);
    }
}

TEST(CodePage, OutputThatDoesNotFitIsRefusedNotCut) {
    // Three characters and the terminator need four places, so these buffers are one short. The
    // result is -1 and an empty string, not "ab".
    OLECHAR wide[3];
    EXPECT_EQ(platform::AnsiToWide("abc", wide, 3), -1);
    EXPECT_EQ(wide[0], 0);
    char ansi[3];
    const OLECHAR text[] = u"abc";
    EXPECT_EQ(platform::WideToAnsi(text, 3, ansi, sizeof ansi), -1);
    EXPECT_STREQ(ansi, "");
}

}  // namespace
