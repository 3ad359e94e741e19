// The panel's code page and the UTF-8 of JSON, pages and editors: the panel's texts and a job
// list's bytes are Windows-1252; every JSON string, page and editor document is UTF-8.
#pragma once

#include <string>

namespace joblist_tool {

// The Unicode character of a Windows-1252 byte.
char32_t Windows1252CodePoint(unsigned char byte);
// Appends the character (below U+10000) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// An 8-bit text taken as Windows-1252, in UTF-8: the form every JSON string value holds.
std::string Utf8FromWindows1252(const std::string& text);
// A UTF-8 text in the code page: a character outside it becomes '?'.
std::string Windows1252FromUtf8(const std::string& utf8);

// The code point at `at` and the bytes it takes, decoded leniently: a byte that starts no valid
// sequence counts as one character (U+FFFD).
char32_t DecodeUtf8(const std::string& text, size_t at, size_t& length);

}  // namespace joblist_tool
