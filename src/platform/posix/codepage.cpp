// Windows-1252, the ANSI code page of the native build, to and from UTF-16.
#include <string.h>

#include "platform/platform.h"
#include "platform/posix/best_fit_1252.h"

namespace platform {
namespace {

// UTF-16 of the bytes 0x80..0x9F; the five bytes that 1252 leaves undefined map to themselves,
// as MultiByteToWideChar does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t WideOf(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F)
        return kHighControls[c - 0x80];
    return c;
}

}  // namespace

bool IsAnsiLeadByte(char) {
    return false;  // 1252 is a single-byte code page
}

size_t WideLength(const char* ansi) {
    return strlen(ansi);
}

int AnsiToWide(const char* ansi, OLECHAR* wide, size_t capacity) {
    size_t length = strlen(ansi);
    if (capacity == 0)
        return -1;
    if (length >= capacity) {
        wide[0] = 0;
        return -1;
    }
    for (size_t i = 0; i < length; ++i)
        wide[i] = WideOf(static_cast<unsigned char>(ansi[i]));
    wide[length] = 0;
    return static_cast<int>(length);
}

int WideToAnsi(const OLECHAR* wide, size_t length, char* ansi, size_t capacity) {
    if (capacity == 0)
        return -1;
    if (length >= capacity) {
        ansi[0] = '\0';
        return -1;
    }
    for (size_t i = 0; i < length; ++i)
        ansi[i] = BestFitAnsi(wide[i]);
    ansi[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace platform
