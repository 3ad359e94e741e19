// ASCII letter case for the tool's names: the panel matches names without regard to the case of
// A-Z only.
#pragma once

#include <string>

namespace joblist_tool {

inline char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string ToUpperAscii(std::string text) {
    for (char& c : text)
        c = UpperAscii(c);
    return text;
}

inline bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

}  // namespace joblist_tool
