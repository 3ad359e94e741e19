#include "lsp/positions.h"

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
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

size_t Utf16Offset(const std::string& utf8Line, size_t characters) {
    size_t units = 0;
    for (size_t at = 0; at < utf8Line.size() && characters > 0; --characters) {
        size_t length = 0;
        units += DecodeUtf8(utf8Line, at, length) >= 0x10000 ? 2 : 1;
        at += length;
    }
    return units;
}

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
