#include "support/code_page.h"

namespace joblist_tool {
namespace {

// Windows-1252 from 0x80 to 0x9F. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows itself converts them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t DecodeUtf8(const std::string& text, size_t at, size_t& length) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80)
        return lead;
    size_t need = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 0;
    if (need == 0 || at + need >= text.size())
        return 0xFFFD;
    char32_t code = lead & (0x3F >> need);
    for (size_t i = 1; i <= need; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (next & 0x3F);
    }
    length = need + 1;
    return code;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

char32_t Windows1252CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::string Utf8FromWindows1252(const std::string& text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // A run of ASCII, most of a text, is the same bytes in both.
        size_t ascii = at;
        while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
            ++ascii;
        utf8.append(text, at, ascii - at);
        if (ascii == text.size())
            break;
        at = ascii;
        AppendUtf8(utf8, Windows1252CodePoint(static_cast<unsigned char>(text[at])));
    }
    return utf8;
}

std::string Windows1252FromUtf8(const std::string& utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        // A run of ASCII, most of a job list, is the same bytes in both.
        size_t ascii = at;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
            ++ascii;
        text.append(utf8, at, ascii - at);
        at = ascii;
        if (at == utf8.size())
            break;
        size_t length = 0;
        char32_t code = DecodeUtf8(utf8, at, length);
        at += length;
        char byte = '?';
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            byte = static_cast<char>(code);
        } else {
            for (unsigned candidate = 0x80; candidate < 0xA0; ++candidate) {
                if (Windows1252CodePoint(static_cast<unsigned char>(candidate)) == code)
                    byte = static_cast<char>(candidate);
            }
        }
        text += byte;
    }
    return text;
}

}  // namespace joblist_tool
