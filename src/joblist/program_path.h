// Program arguments resolved into the canonical directory part and the file part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/field_sizes.h"
#include "platform/stream.h"

struct ProgramPath {
    char directoryPart[kDirectoryPartSize];
    size_t directoryLength;
    const char* filePart;  // the tail of the program argument, which ends it
    size_t fileLength;
};

// Which rule refuses a program argument; the limits are counted in characters.
enum class ProgramPathFault : uint8_t {
    kNone = 0,
    kArgumentTooLong,          // more than 125 characters
    kBareNameHasSeparator,     // a name without a leading separator holds "/" or "\"
    kBareNameTooLong,          // more than 32 characters
    kNoDefaultDirectory,       // a bare name, and the host gave no default directory
    kDefaultDirectoryTooLong,  // a bare name, and the default directory has 128 or more
    kNoComponentSeparator,     // "/NAME": nothing ends the first component
    kFirstComponentTooLong,    // more than 36 characters
    kSecondComponentTooLong,   // more than 36 characters
};

// Why ResolveProgramPath refuses an argument, for messages: the rule, the part of the argument
// it concerns (offset and length in characters; the whole argument or the component) and the
// most characters that rule allows (0 where it counts none).
struct ProgramPathVerdict {
    ProgramPathFault fault;
    size_t offset;
    size_t length;
    size_t limit;
};

// JOB_DONE when the ProgramPath was built; JOB_BAD_ARGUMENT when the argument breaks a rule (the
// output is then not to be used). For a bare name the default directory is upper-cased in place
// and copied; a default directory longer than 127 characters is refused with JOB_BAD_ARGUMENT.
// The argument is only read, and must outlive the ProgramPath.
int16_t ResolveProgramPath(const char* programArgument, char* defaultDirectory, ProgramPath* out);

// The verdict of ResolveProgramPath on the same argument and default directory (fault kNone where
// it gives JOB_DONE), by the same rules; reads both and changes neither.
ProgramPathVerdict ExplainProgramPath(const char* programArgument, const char* defaultDirectory);

// What the directory part appends to a first component that names a program type ("/MPF/" is
// "\MPF.DIR"): the drive's program folders are named so.
inline constexpr char kProgramFolderSuffix[] = ".DIR";

// The one wildcard of a program argument; every other character stands for itself.
constexpr char kWildcardCharacter = '*';

// SELECT names one program: its argument takes no wildcard.
inline bool HoldsWildcard(const char* programArgument) {
    return strchr(programArgument, kWildcardCharacter) != nullptr;
}

// The pieces of a command line: the directory part may come from the host's default directory and
// is searched for line feeds; the file part is a token of the job line, which holds none.
inline platform::TextPiece DirectoryPieceOf(const ProgramPath& path) {
    return {path.directoryPart, path.directoryLength, false};
}
inline platform::TextPiece FilePieceOf(const ProgramPath& path) {
    return {path.filePart, path.fileLength, true};
}
