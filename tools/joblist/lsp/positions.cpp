/*
 * Splits a text into lines and converts places within a line between characters and UTF-16 units.
 * TextLines copies the whole text into lines, while LineStarts keeps only offsets, from which
 * LineOf and CopyLine cut single lines. Both ways must split alike, since line numbers from one
 * are used with the other.
 */
#include "lsp/positions.h"

#include <cstring>

#include "support/code_page.h"

namespace joblist_tool {

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        // A text that ends in LF has an empty last line: "a\r\nb\n" gives "a", "b" and "".
        // LineStarts agrees, with 0, 3 and 5.
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

std::vector<size_t> LineStarts(const std::string& text) {
    std::vector<size_t> starts{0};
    for (const char *at = text.data(), *end = at + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))) != nullptr;)
        starts.push_back(size_t(++at - text.data()));
    return starts;
}

std::string LineOf(const std::string& text, const std::vector<size_t>& starts, size_t line) {
    std::string found;
    CopyLine(text, starts, line, found);
    return found;
}

void CopyLine(const std::string& text, const std::vector<size_t>& starts, size_t line,
              std::string& out) {
    out.clear();
    if (line >= starts.size())
        return;
    // The next line's start less one is the LF of this line; the last line has none and runs to
    // the end of the text.
    size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
    out.assign(text, starts[line], end - starts[line]);
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
}

// In "a😀b" the offset of character 2 is 3, since the emoji is one character but two units. A count
// past the end gives the length of the line.
size_t Utf16Offset(const std::string& utf8Line, size_t characters) {
    // An ASCII start, most of a job list's lines, is a unit a character.
    size_t at = 0;
    while (at < characters && at < utf8Line.size() &&
           static_cast<unsigned char>(utf8Line[at]) < 0x80)
        ++at;
    size_t units = at;
    for (characters -= at; at < utf8Line.size() && characters > 0; --characters) {
        size_t length = 0;
        units += DecodeUtf8(utf8Line, at, length) >= 0x10000 ? 2 : 1;
        at += length;
    }
    return units;
}

// An offset inside a surrogate pair counts the whole character: in "a😀b" both 2 and 3 units give 2
// characters.
size_t CharacterCount(const std::string& utf8Line, size_t units) {
    size_t characters = 0;
    for (size_t at = 0, seen = 0; at < utf8Line.size() && seen < units; ++characters) {
        size_t length = 0;
        seen += DecodeUtf8(utf8Line, at, length) >= 0x10000 ? 2 : 1;
        at += length;
    }
    return characters;
}

}  // namespace joblist_tool
