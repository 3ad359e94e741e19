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

// The limits of a program argument, in characters: the whole argument, a bare name (a program
// named without a directory), and each of the two directory components.
constexpr size_t kMaxProgramArgumentLength = 125;
constexpr size_t kMaxBareNameLength = 32;
constexpr size_t kMaxComponentLength = 36;

// An argument that starts with a separator names its directories; "/" ends a component wherever
// it stands, "\" only where the rest of the argument holds no "/".
constexpr bool IsProgramSeparator(char c) {
    return c == '/' || c == '\\';
}

// What the directory part appends to a first component that names a program type ("/MPF/" is
// "\MPF.DIR"): the drive's program folders are named so.
inline constexpr char kProgramFolderSuffix[] = ".DIR";
// What it appends to a second component without a dot: a workpiece folder.
inline constexpr char kWorkpieceFolderSuffix[] = ".WPD";

constexpr size_t kFolderSuffixLength = sizeof kProgramFolderSuffix - 1;
static_assert(sizeof kWorkpieceFolderSuffix - 1 == kFolderSuffixLength);

// The component tests, over the few characters of a component (upper case): a byte loop costs
// less than a library search there.
inline bool ComponentHoldsDot(const char* component, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (component[i] == '.')
            return true;
    }
    return false;
}

// WKS, MPF, SPF, CUS or CST anywhere in the component (so MPFS, CUSTOM and OLDWKS count too): each
// position's three characters in one integer, compared with the markers'.
inline bool HoldsProgramTypeMarker(const char* component, size_t length) {
    constexpr auto pack = [](const char* at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(at[0])) |
               static_cast<uint32_t>(static_cast<uint8_t>(at[1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(at[2])) << 16;
    };
    for (size_t i = 0; i + 3 <= length; ++i) {
        switch (pack(component + i)) {
            case pack("WKS"):
            case pack("MPF"):
            case pack("SPF"):
            case pack("CUS"):
            case pack("CST"):
                return true;
            default:
                break;
        }
    }
    return false;
}

// Whether a component of the directory part takes its suffix: the first kProgramFolderSuffix
// when it names a program type and holds no dot, the second kWorkpieceFolderSuffix when it holds
// no dot. A scan that has seen whether the component holds a dot says so.
inline bool TakesProgramFolderSuffix(const char* component, size_t length, bool holdsDot) {
    return !holdsDot && HoldsProgramTypeMarker(component, length);
}
inline bool TakesWorkpieceFolderSuffix(bool holdsDot) {
    return !holdsDot;
}
inline bool TakesProgramFolderSuffix(const char* component, size_t length) {
    return TakesProgramFolderSuffix(component, length, ComponentHoldsDot(component, length));
}
inline bool TakesWorkpieceFolderSuffix(const char* component, size_t length) {
    return TakesWorkpieceFolderSuffix(ComponentHoldsDot(component, length));
}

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
