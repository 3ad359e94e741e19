// Positions of the editor and of the library: documents come in UTF-8 with positions in UTF-16
// units; the library reads Windows-1252 bytes and counts columns in bytes. One character of the
// editor is one byte of the job list (a character outside the code page becomes '?').
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

// The lines of a text, without their line ends (LF, or CR LF).
std::vector<std::string> TextLines(const std::string& text);

// Where each line of a text starts: one pass, made once for a text that many requests look at.
std::vector<size_t> LineStarts(const std::string& text);
// Line `line` (from 0) of the text whose lines start there, without its line end; empty past the
// last.
std::string LineOf(const std::string& text, const std::vector<size_t>& starts, size_t line);
// The same into `out`, whose room is kept from line to line.
void CopyLine(const std::string& text, const std::vector<size_t>& starts, size_t line,
              std::string& out);

// The UTF-16 offset of the character at `characters` (one a byte of the job list) in the line.
size_t Utf16Offset(const std::string& utf8Line, size_t characters);
// The number of characters before UTF-16 offset `units` of the line.
size_t CharacterCount(const std::string& utf8Line, size_t units);

}  // namespace joblist_tool
