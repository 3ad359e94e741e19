// ASCII letter case and control characters for the command's texts. The case fold is the core's
// one (common/text.h): the panel matches names without regard to the case of A-Z only.
#pragma once

#include <string>

#include "common/text.h"

namespace joblist_tool {

inline std::string ToUpperAscii(std::string text) {
    for (char& c : text)
        c = text::ToUpperAscii(c);
    return text;
}

// The manual's anchors are the lower-case form of a heading.
inline std::string ToLowerAscii(std::string text) {
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    return text;
}

// Whole texts compared by the core's fold; a NUL inside counts as a character.
inline bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (text::ToUpperAscii(a[i]) != text::ToUpperAscii(b[i]))
            return false;
    }
    return true;
}

// The one order the command lists names in, whatever order the system's listing gives: by the
// upper-case form, then by bytes, so that both builds list a folder alike.
inline bool NameOrder(const std::string& a, const std::string& b) {
    std::string upperA = ToUpperAscii(a), upperB = ToUpperAscii(b);
    return upperA != upperB ? upperA < upperB : a < b;
}

// The text with every control character written out (\r, \n, \t, else \xNN), so that a
// message can never move the cursor or change a terminal: a CR read from a job list would
// overwrite the FILE:LINE:COLUMN in front of it.
inline std::string ControlsEscaped(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

}  // namespace joblist_tool
