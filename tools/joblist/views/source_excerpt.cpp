/*
 * Turns one line of a job list and a byte range in it into text fit for a terminal, with a second
 * line that marks the range. The line is walked once, a character at a time, while three measures
 * advance apart: bytes of the input, bytes of the shown text and cells on the screen. The range
 * comes in as input bytes and goes out as shown bytes, whereas the marks are laid out in cells.
 */
#include "views/source_excerpt.h"

#include "support/ascii.h"
#include "support/code_page.h"

namespace joblist_tool {
namespace {

// The cells a character takes in a terminal: none for a combining mark or a zero-width one, two
// for East Asian wide and full-width characters, one for the rest.
size_t CellsOf(char32_t code) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kZero[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},
                                      {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
                                      {0xFE20, 0xFE2F}};
    static constexpr Range kWide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
                                      {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
                                      {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},
                                      {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
                                      {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
    for (const Range& range : kZero) {
        if (code >= range.first && code <= range.last)
            return 0;
    }
    for (const Range& range : kWide) {
        if (code >= range.first && code <= range.last)
            return 2;
    }
    return 1;
}

std::string HexEscaped(unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

// A decoded U+FFFD of length 1 stands for a byte that is not UTF-8; a genuine U+FFFD in the text
// takes three bytes and passes. Empty text counts as UTF-8.
bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        size_t length = 0;
        char32_t code = DecodeUtf8(text, at, length);
        if (code == 0xFFFD && length == 1)
            return false;
        at += length;
    }
    return true;
}

}  // namespace

SourceExcerpt ExcerptOf(const std::string& text, size_t begin, size_t end) {
    std::string line = text;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    // The carriage return goes only if a line feed was taken off after it; a lone one at the end
    // stays and is shown as a control.
    if (!line.empty() && line.back() == '\r' && line.size() < text.size())
        line.pop_back();
    // An empty or reversed range is widened to one byte, so that there is something to mark.
    size_t rangeEnd = end > begin ? end : begin + 1;
    // Decided once for the whole line: a single invalid byte makes all of it Windows-1252.
    bool utf8 = IsUtf8(line);
    SourceExcerpt excerpt;
    size_t cells = 0;  // the cells of `shown` so far
    bool marked = false;
    // Each character: its bytes in the line, what stands for it and the cells that takes.
    for (size_t at = 0; at < line.size();) {
        unsigned char byte = static_cast<unsigned char>(line[at]);
        size_t length = 1;
        std::string shown;
        size_t width = 1;
        if (byte == '\t') {
            // Fills up to the next tab stop: with stops every 8 cells, a tab at cell 3 takes 5 and
            // one at cell 8 takes 8.
            width = kTabWidth - cells % kTabWidth;
            shown.assign(width, ' ');
        } else if (byte < 0x20 || byte == 0x7F) {
            shown = ControlsEscaped(std::string(1, char(byte)));
            width = shown.size();
        } else if (byte < 0x80) {
            shown = char(byte);
        } else {
            char32_t code = utf8 ? DecodeUtf8(line, at, length) : Windows1252CodePoint(byte);
            if (code >= 0x80 && code < 0xA0) {  // a C1 control, or a byte 1252 leaves undefined
                // Each byte is escaped by itself, so U+0085 in UTF-8 shows as \xC2\x85 and takes 8
                // cells.
                for (size_t i = 0; i < length; ++i)
                    shown += HexEscaped(static_cast<unsigned char>(line[at + i]));
                width = shown.size();
            } else {
                shown = utf8 ? line.substr(at, length) : std::string();
                if (!utf8)
                    AppendUtf8(shown, code);
                width = CellsOf(code);
            }
        }
        // A character counts as soon as one of its bytes lies in the range, so a range that starts
        // inside a two-byte character marks all of it.
        bool inRange = at < rangeEnd && at + length > begin;
        if (inRange && !marked)
            excerpt.rangeBegin = excerpt.shown.size();
        excerpt.shown += shown;
        if (inRange) {
            excerpt.rangeEnd = excerpt.shown.size();
            // The caret takes the first marked cell and tildes the rest: an escape four cells wide
            // at the start gives ^~~~, and a plain character after it one more tilde.
            excerpt.marks += std::string(marked || width == 0 ? 0 : 1, '^');
            excerpt.marks += std::string(width - (marked || width == 0 ? 0 : 1), '~');
            marked = marked || width > 0;
        } else if (at + length <= begin) {
            excerpt.marks += std::string(width, ' ');
        }
        cells += width;
        at += length;
    }
    // For "abc" with a range that begins at 3, the marks are three spaces and a caret just after
    // the text; an empty line gets the caret alone.
    if (!marked) {  // past the end of the line
        excerpt.rangeBegin = excerpt.rangeEnd = excerpt.shown.size();
        excerpt.marks += '^';
    }
    return excerpt;
}

}  // namespace joblist_tool
