// Program arguments of job lines ("/WKS/SHAFT/SHAFT.MPF", bare names) turned into the canonical
// directory part ("\WKS.DIR\SHAFT.WPD") and file part of the command lines.
#include "joblist/program_path.h"

#include <cstring>

#include "common/text.h"
#include "joblist.h"

namespace {

constexpr size_t kMaxArgumentLength = 125;
constexpr size_t kMaxBareNameLength = 32;
constexpr size_t kMaxComponentLength = 36;
constexpr const char* kProgramTypeMarkers[] = {"WKS", "MPF", "SPF", "CUS", "CST"};

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// "/" ends a component wherever it is; "\" only when the rest has no "/" at all.
const char* FindComponentEnd(const char* rest) {
    const char* slash = strchr(rest, '/');
    return slash != nullptr ? slash : strchr(rest, '\\');
}

bool HoldsDot(const char* component, size_t length) {
    return memchr(component, '.', length) != nullptr;
}

// Substring test, so MPFS, CUSTOM and OLDWKS count as program-type directories too.
bool HoldsProgramTypeMarker(const char* component, size_t length) {
    for (const char* marker : kProgramTypeMarkers) {
        size_t markerLength = strlen(marker);
        for (size_t i = 0; i + markerLength <= length; ++i) {
            if (memcmp(component + i, marker, markerLength) == 0)
                return true;
        }
    }
    return false;
}

// Appends `length` characters of the component; the limits keep the directory part far below
// its field, and the bounded append makes sure of it.
void AppendComponent(ProgramPath* out, const char* component, size_t length) {
    char piece[kMaxComponentLength + 1];
    memcpy(piece, component, length);
    piece[length] = '\0';
    text::AppendBounded(out->directoryPart, piece);
}

int16_t ResolveBareName(const char* programArgument, char* defaultDirectory, ProgramPath* out) {
    if (strpbrk(programArgument, "/\\") != nullptr)
        return JOB_BAD_ARGUMENT;
    if (strlen(programArgument) > kMaxBareNameLength)
        return JOB_BAD_ARGUMENT;
    // A directory cut to fit would name another directory; refuse it instead.
    if (defaultDirectory == nullptr || !text::FitsField(defaultDirectory, kDirectoryPartSize))
        return JOB_BAD_ARGUMENT;
    text::UpperCaseAscii(defaultDirectory);
    text::CopyBounded(out->directoryPart, defaultDirectory);
    text::CopyBounded(out->filePart, programArgument);
    return JOB_DONE;
}

int16_t ResolveWithDirectories(const char* programArgument, ProgramPath* out) {
    const char* first = programArgument + 1;  // past the leading separator
    const char* firstEnd = FindComponentEnd(first);
    if (firstEnd == nullptr)
        return JOB_BAD_ARGUMENT;
    size_t firstLength = static_cast<size_t>(firstEnd - first);
    if (firstLength > kMaxComponentLength)
        return JOB_BAD_ARGUMENT;
    text::CopyBounded(out->directoryPart, "\\");
    AppendComponent(out, first, firstLength);
    if (!HoldsDot(first, firstLength) && HoldsProgramTypeMarker(first, firstLength))
        text::AppendBounded(out->directoryPart, ".DIR");

    const char* second = firstEnd + 1;
    const char* secondEnd = FindComponentEnd(second);
    if (secondEnd == nullptr) {
        text::CopyBounded(out->filePart, second);
        return JOB_DONE;
    }
    size_t secondLength = static_cast<size_t>(secondEnd - second);
    if (secondLength > kMaxComponentLength)
        return JOB_BAD_ARGUMENT;
    text::AppendBounded(out->directoryPart, "\\");
    AppendComponent(out, second, secondLength);
    if (!HoldsDot(second, secondLength))
        text::AppendBounded(out->directoryPart, ".WPD");
    text::CopyBounded(out->filePart, secondEnd + 1);
    return JOB_DONE;
}

}  // namespace

int16_t ResolveProgramPath(const char* programArgument, char* defaultDirectory, ProgramPath* out) {
    if (strlen(programArgument) > kMaxArgumentLength)
        return JOB_BAD_ARGUMENT;
    if (!IsSeparator(programArgument[0]))
        return ResolveBareName(programArgument, defaultDirectory, out);
    return ResolveWithDirectories(programArgument, out);
}
