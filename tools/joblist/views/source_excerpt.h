// The source line under a diagnostic, as compilers show it: the line as the library read it and
// a line of marks beneath, a caret under the column and the rest of the range underlined
// (`^~~~~`). Both lines are made cell by cell, so that the marks stay under their characters in
// a terminal whatever the line holds.
#pragma once

#include <string>

namespace joblist_tool {

// Tabs stop every 8 cells, as a terminal sets them.
constexpr size_t kTabWidth = 8;

struct SourceExcerpt {
    std::string shown;  // the line for a terminal, in UTF-8, ending without a line feed
    std::string marks;  // spaces, then '^' and '~', as wide as what they stand under
    // The bytes of `shown` that the range covers, for colouring it.
    size_t rangeBegin = 0;
    size_t rangeEnd = 0;
};

// The excerpt of `text` (the line's bytes, its line end included or not) with the range from byte
// `begin` to byte `end` (end excluded; at most `begin` marks the one place). The text is read as
// UTF-8 when it is valid UTF-8 (wide characters take two cells, combining marks none), else as
// Windows-1252, the panel's code page; a tab is expanded to the next tab stop, and a control
// character shown as \r, \xNN and the like. A place past the end of the line is marked after its
// last character. A final line feed, and a CR before it, are the line's end and not shown.
SourceExcerpt ExcerptOf(const std::string& text, size_t begin, size_t end);

}  // namespace joblist_tool
