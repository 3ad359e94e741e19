// Positions of the editor and of the library: documents come in UTF-8 with positions in UTF-16
// units; the library reads Windows-1252 bytes and counts columns in bytes. One character of the
// editor is one byte of the job list (a character outside the code page becomes '?').
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

// The lines of a text, without their line ends (LF, or CR LF).
std::vector<std::string> TextLines(const std::string& text);

// The UTF-16 offset of the character at `characters` (one a byte of the job list) in the line.
size_t Utf16Offset(const std::string& utf8Line, size_t characters);
// The number of characters before UTF-16 offset `units` of the line.
size_t CharacterCount(const std::string& utf8Line, size_t units);

}  // namespace joblist_tool
