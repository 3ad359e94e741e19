// Windows-1252 best-fit mapping of UTF-16 units, the native stand-in for the ANSI side of
// WideCharToMultiByte with the default flags.
#pragma once

namespace platform {

// The 1252 byte for one UTF-16 unit: its own character, a look-alike (U+03A9 gives 'O') or '?'.
char BestFitAnsi(char16_t unit);

}  // namespace platform
