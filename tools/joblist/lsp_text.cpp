// UTF-8 is decoded leniently: a byte that starts no valid sequence counts as one character.
#include "lsp_text.h"

#include <cstdint>

#include "common/text.h"
#include "file_kind.h"
#include "json.h"
#include "sarif.h"

namespace joblist_tool {
namespace {

// The code point at `at` and the bytes it takes.
char32_t Decode(const std::string& text, size_t at, size_t& length) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80)
        return lead;
    // The lead's high bits tell how many continuation bytes follow: 0xE2 is 1110 0010, so two. A
    // stray continuation byte, or a lead of 0xF8 and above, gives 0.
    size_t need = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 0;
    // A sequence cut off by the end of the text is turned down before its missing bytes are read;
    // `length` is still 1, so callers move on.
    if (need == 0 || at + need >= text.size())
        return 0xFFFD;
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three more
    // bytes. E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    char32_t code = lead & (0x3F >> need);
    for (size_t i = 1; i <= need; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (next & 0x3F);
    }
    // Set only once every continuation byte has passed, so after a broken sequence decoding
    // resumes at the very next byte.
    length = need + 1;
    return code;
}

}  // namespace

std::string Windows1252FromUtf8(const std::string& utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        size_t length = 0;
        char32_t code = Decode(utf8, at, length);
        at += length;
        char byte = '?';
        // In these ranges the code point equals the byte. The rest is searched for in 0x80 to
        // 0x9F, where U+20AC is found at 0x80; without a match '?' stays.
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

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        // The last line runs to the end of the text, so "a\r\nb\n" gives "a", "b" and "", and an
        // empty text gives one empty line.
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
    // Stops at the line's end if `characters` exceeds it. A code point from 0x10000 on is a
    // surrogate pair and adds two units.
    for (size_t at = 0; at < utf8Line.size() && characters > 0; --characters) {
        size_t length = 0;
        units += Decode(utf8Line, at, length) >= 0x10000 ? 2 : 1;
        at += length;
    }
    return units;
}

size_t CharacterCount(const std::string& utf8Line, size_t units) {
    size_t characters = 0;
    // An offset inside a surrogate pair counts the whole character: `units` 1 before such a pair
    // gives 1.
    for (size_t at = 0, seen = 0; at < utf8Line.size() && seen < units; ++characters) {
        size_t length = 0;
        seen += Decode(utf8Line, at, length) >= 0x10000 ? 2 : 1;
        at += length;
    }
    return characters;
}

std::string PathOfUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return "";
    std::string encoded = uri.substr(scheme.size());
    // A host part ("file://server/share") stays a share; "file:///..." starts at the path.
    std::string path = encoded.empty() || encoded[0] == '/' ? "" : "//";
    for (size_t i = 0; i < encoded.size(); ++i) {
        // An incomplete or non-hex escape is kept literally, '%' included.
        if (encoded[i] == '%' && i + 2 < encoded.size() &&
            text::HexDigitValue(encoded[i + 1]) >= 0 && text::HexDigitValue(encoded[i + 2]) >= 0) {
            path += static_cast<char>(text::HexDigitValue(encoded[i + 1]) * 16 +
                                      text::HexDigitValue(encoded[i + 2]));
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    // "/C:/x" is a drive path.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':')
        path.erase(0, 1);
    return path;
}

std::string UriOfPath(const std::string& path) {
    std::string absolute = AbsolutePath(path);
    // If no absolute path comes back, the URI is made from the path as given.
    return ArtifactUri(absolute.empty() ? path : absolute);
}

}  // namespace joblist_tool
