// Splitting, escaping and unescaping of profile oracle rows.
#include "oracle_rows.h"

#include <cstdio>

#include "common/text.h"

namespace oracle_rows {

// Converts between row text and raw bytes. A line is split at TABs first and each field decoded
// afterwards, so an escaped TAB never separates fields. Unescape reverses Escape, including the
// difference between a null and an empty field. Splitting keeps empty fields: "a", TAB, TAB gives
// three, and an empty line gives one.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool IsComment(const std::string& line) {
    return line.empty() || line[0] == '#';
}

bool Unescape(const std::string& text, Field* field) {
    // Only a whole field of \N means null; inside longer text it is a malformed escape.
    field->null = text == "\\N";
    field->bytes.clear();
    if (field->null)
        return true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            field->bytes += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape.
        if (++i == text.size())
            return false;
        switch (text[i]) {
            case '\\':
                field->bytes += '\\';
                break;
            case 't':
                field->bytes += '\t';
                break;
            case 'n':
                field->bytes += '\n';
                break;
            case 'r':
                field->bytes += '\r';
                break;
            case '0':
                field->bytes += '\0';
                break;
            case 'x': {
                // Both digits must exist: in "\x4" i is 1 and the length 3, so the row is refused
                // before reading past the end.
                if (i + 2 >= text.size())
                    return false;
                int high = text::HexDigitValue(text[i + 1]);
                int low = text::HexDigitValue(text[i + 2]);
                if (high < 0 || low < 0)
                    return false;
                // For \x4a this is 4 * 16 + 10 = 74, the letter J.
                field->bytes += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

std::string Escape(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and print with extra f
        // digits.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Blanks at either end become \x20 so they stay visible and survive trimming; a field of
        // one blank is an edge too.
        bool edge = i == 0 || i + 1 == bytes.size();
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\0') {
            out += "\\0";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((c == ' ' && !edge) || (c > ' ' && c < 0x7F)) {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string Escape(const Field& field) {
    return field.null ? std::string("\\N") : Escape(field.bytes);
}

}  // namespace oracle_rows
