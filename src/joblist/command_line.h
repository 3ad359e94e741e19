// Writing of CommandFile lines: a head, then " -NC=%s", " DISK", "#%s" as each generator's rules
// decide, then a line feed. Each line is handed to the stream in one call as pieces of known
// length, which it copies straight into its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/stream.h"

// What a command line asks the host to do with its program.
enum class CommandLineKind : uint8_t { kLoad, kCopy, kUnload, kSelect };

// Suffixes of one command line; a null text leaves its suffix out.
struct CommandSuffixes {
    const char* ncName = nullptr;   // " -NC=%s"
    bool disk = false;              // " DISK"
    const char* comment = nullptr;  // "#%s"
};

// A text, its length, and whether it is known to hold no line feed (tokens of the job line and
// listed programs never do).
using TextPiece = platform::TextPiece;

// What comes before a comment in a command line ("#%s").
inline constexpr TextPiece kCommentSuffix = {"#", 1, true};

// Writes "<prefix><directory>\<file><after>", then suffixes and line feed; a null directory
// leaves out the directory and its backslash. `kind` is what the prefix makes of the line, for an
// observer. False when the write failed.
bool WriteProgramCommandLine(platform::Stream& commandFile, CommandLineKind kind, TextPiece prefix,
                             TextPiece directory, TextPiece file, TextPiece after,
                             const CommandSuffixes& suffixes);

// "JOBLIST: SELECT %02d <directory>\<file>", then suffixes and line feed. A failed write shows in
// the stream's error state.
void WriteSelectCommandLine(platform::Stream& commandFile, int32_t channelNumber,
                            TextPiece directory, TextPiece file, const CommandSuffixes& suffixes);
