// The command-line writer as it was before lines were assembled in the stream's buffer, kept
// unchanged as the reference that the unit tests and the differential fuzz target compare the
// library's writer with, byte for byte.
#pragma once

#include "joblist/command_line.h"

namespace reference {

bool WriteProgramCommandLine(platform::Stream& commandFile, TextPiece prefix, TextPiece directory,
                             TextPiece file, TextPiece after, const CommandSuffixes& suffixes);

}  // namespace reference
