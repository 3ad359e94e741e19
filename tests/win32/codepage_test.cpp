// The core's conversions between the ANSI code page and UTF-16 against the system's own, under
// the code page the process runs with: ASCII texts take a way of their own, every other text and
// every output that does not fit the system's, and both must give the same results.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

int gFailures = 0;

void Expect(bool holds, const char* what, const std::string& text) {
    if (holds)
        return;
    ++gFailures;
    std::printf("FAILED: %s for \"%s\"\n", what, text.c_str());
}

void CompareAnsiToWide(const std::string& text, size_t capacity) {
    std::wstring system(capacity, L'\xFFFF');
    int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &system[0], int(capacity));
    std::wstring ours(capacity, L'\xFFFF');
    int written =
        platform::AnsiToWide(text.c_str(), reinterpret_cast<OLECHAR*>(&ours[0]), capacity);
    Expect(written == (units > 0 ? units - 1 : -1), "AnsiToWide's count", text);
    if (units > 0)
        Expect(ours.compare(0, size_t(units), system, 0, size_t(units)) == 0, "AnsiToWide's text",
               text);
    else
        Expect(ours[0] == 0, "AnsiToWide's empty output", text);
    int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    Expect(platform::WideLength(text.c_str()) == size_t(needed - 1), "WideLength", text);
}

void CompareWideToAnsi(const std::wstring& wide, size_t capacity, const std::string& label) {
    std::string system(capacity, '\x7F');
    // With no room but the terminator's the system's call would count the bytes, not convert.
    int bytes = capacity == 1
                    ? 0
                    : WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &system[0],
                                          int(capacity - 1), nullptr, nullptr);
    std::string ours(capacity + 1, '\x7F');  // a byte past the room, which must stay as it is
    int written = platform::WideToAnsi(reinterpret_cast<const OLECHAR*>(wide.data()), wide.size(),
                                       &ours[0], capacity);
    if (wide.empty()) {
        Expect(written == 0 && ours[0] == '\0', "WideToAnsi of nothing", label);
        return;
    }
    Expect(ours[capacity] == '\x7F', "WideToAnsi within its room", label);
    Expect(written == (bytes > 0 ? bytes : -1), "WideToAnsi's count", label);
    if (bytes > 0)
        Expect(ours.compare(0, size_t(bytes), system, 0, size_t(bytes)) == 0 &&
                   ours[size_t(bytes)] == '\0',
               "WideToAnsi's text", label);
    else
        Expect(ours[0] == '\0', "WideToAnsi's empty output", label);
}

}  // namespace

int main() {
    const std::string longAscii(300, 'A');
    const struct {
        std::string text;
        size_t capacity;
    } ansiCases[] = {
        {"", 1},
        {"NC1", 16},
        {"@RXVar.Var2:", 16},
        {"NC1", 4},
        {"NC1", 3},
        {"\x7F"
         "DEL",
         8},
        {"Fr\xE4se", 16},
        {"\x80 euro", 16},
        {"MPF\xFF", 5},
        {longAscii, 301},
        {longAscii, 300},
        {"AB\xE4", 3},
    };
    for (const auto& c : ansiCases)
        CompareAnsiToWide(c.text, c.capacity);

    const struct {
        std::wstring wide;
        size_t capacity;
        const char* label;
    } wideCases[] = {
        {L"", 1, "empty"},
        {L"NC1", 16, "NC1"},
        {L"NC1", 4, "NC1, room for it exactly"},
        {L"NC1", 3, "NC1, a byte too little room"},
        {std::wstring(L"a\0b", 3), 8, "a NUL inside"},
        {L"\x7F", 2, "DEL"},
        {L"Fr\xE4se", 16, "a Latin-1 letter"},
        {L"\x20AC", 4, "euro sign"},
        {L"x\x4E00", 8, "an ideograph"},
        {L"\xE4", 1, "a Latin-1 letter without room"},
        {L"A", 1, "a letter without room"},
    };
    for (const auto& c : wideCases)
        CompareWideToAnsi(c.wide, c.capacity, c.label);

    std::printf("%s: %d failures\n", gFailures == 0 ? "passed" : "FAILED", gFailures);
    return gFailures == 0 ? 0 : 1;
}
