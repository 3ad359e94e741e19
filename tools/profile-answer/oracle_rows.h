// Rows of the profile oracle's format: TAB-separated fields whose bytes are escaped (\\ \t \n \r
// \0 \xHH, and \N for a null pointer). Shared by profile-answer and the reader's tests.
#pragma once

#include <string>
#include <vector>

namespace oracle_rows {

struct Field {
    bool null = false;
    std::string bytes;
};

// The fields of one row line (its line end already removed).
std::vector<std::string> SplitFields(const std::string& line);

// True for the lines that carry no row: empty lines and lines starting with '#'.
bool IsComment(const std::string& line);

// Decodes one field; false when an escape is malformed.
bool Unescape(const std::string& text, Field* field);

// The canonical escaped form: printable ASCII as itself (a blank only inside the field), TAB, LF,
// CR, NUL and backslash by their escapes, every other byte as \x and two lower-case digits.
std::string Escape(const std::string& bytes);
std::string Escape(const Field& field);

}  // namespace oracle_rows
