// Formatting: a job list in its canonical form, offered only where the library does with it
// exactly what it did before.
#pragma once

#include <string>

#include "lsp/documents.h"
#include "support/json.h"

namespace joblist_tool {

// A job line (code page of the panel) in its canonical form: its tokens upper-cased as the library
// reads them and one blank apart, the blanks inside the channel argument dropped, no blanks
// before the command word or at the end, and the comment or remark as it was, at its column when
// it fits there. Blank lines, comment lines, lines that are no command, text after the fourth
// token and lines as long as the library's read are left as they are.
std::string CanonicalLine(const std::string& line);

// The TextEdit[] that put each line of the document in its canonical form, or none when the
// formatted text's analysis differs from the document's in any line's result, targets, program
// path, notes or command lines (a formatting must never change what a line does).
Json Formatting(Document& document, LoadedPanel& panel);

}  // namespace joblist_tool
