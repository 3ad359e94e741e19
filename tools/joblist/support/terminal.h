// What the command asks of the terminal it writes to, the same way on both systems: whether a
// stream is one, how wide it is, and (on Windows) that it reads escape sequences.
#pragma once

#include <cstddef>
#include <cstdio>

namespace joblist_tool {

bool IsTerminal(std::FILE* stream);

// The columns of the terminal the stream writes to: COLUMNS when it is set to a number, else the
// terminal's own (TIOCGWINSZ, on Windows the console's window); 0, which is no limit, when the
// stream is no terminal (a file or a pipe takes whole lines) or its width cannot be asked.
size_t TerminalWidth(std::FILE* stream);

// Lets a Windows console read the SGR sequences written to it (virtual terminal processing);
// nothing elsewhere, or when the stream is no console.
void AcceptEscapes(std::FILE* stream);

}  // namespace joblist_tool
