// Program arguments of job lines ("/WKS/SHAFT/SHAFT.MPF", bare names) turned into the canonical
// directory part ("\WKS.DIR\SHAFT.WPD") and file part of the command lines.
#include "joblist/program_path.h"

#include <cstring>

#include "common/text.h"
#include "joblist.h"

namespace {

// "/" ends a component wherever it is; "\" only when the rest (up to the argument's end) has no
// "/" at all.
const char* FindComponentEnd(const char* rest, const char* end) {
    size_t length = static_cast<size_t>(end - rest);
    const void* slash = memchr(rest, '/', length);
    return static_cast<const char*>(slash != nullptr ? slash : memchr(rest, '\\', length));
}

// The directory part, built with its length tracked; the component limits keep it far below
// its field (at most 82 characters).
void AppendDirectory(ProgramPath* out, const char* text, size_t length) {
    memcpy(out->directoryPart + out->directoryLength, text, length);
    out->directoryLength += length;
    out->directoryPart[out->directoryLength] = '\0';
}

void TakeFilePart(ProgramPath* out, const char* file, const char* end) {
    out->filePart = file;
    out->fileLength = static_cast<size_t>(end - file);
}

// The rules are written once and compiled twice: for the resolution, which needs no reason and
// keeps its speed, and for the explanation, which records the verdict. Both give
// JOB_BAD_ARGUMENT for a refused argument.
struct NoVerdict {};

int16_t Refuse(NoVerdict*, ProgramPathFault, size_t, size_t, size_t) {
    return JOB_BAD_ARGUMENT;
}

int16_t Refuse(ProgramPathVerdict* why, ProgramPathFault fault, size_t offset, size_t length,
               size_t limit) {
    *why = ProgramPathVerdict{fault, offset, length, limit};
    return JOB_BAD_ARGUMENT;
}

// The rules of a bare name and its default directory, which is only read; *directoryLength is
// the default directory's length when they hold.
template <typename Why>
int16_t CheckBareName(const char* programArgument, size_t nameLength, const char* defaultDirectory,
                      size_t* directoryLength, Why* why) {
    if (strpbrk(programArgument, "/\\") != nullptr)
        return Refuse(why, ProgramPathFault::kBareNameHasSeparator, 0, nameLength, 0);
    if (nameLength > kMaxBareNameLength) {
        return Refuse(why, ProgramPathFault::kBareNameTooLong, 0, nameLength, kMaxBareNameLength);
    }
    // A directory cut to fit would name another directory; refuse it instead.
    if (defaultDirectory == nullptr)
        return Refuse(why, ProgramPathFault::kNoDefaultDirectory, 0, 0, 0);
    *directoryLength = strnlen(defaultDirectory, kDirectoryPartSize);
    if (*directoryLength == kDirectoryPartSize) {
        return Refuse(why, ProgramPathFault::kDefaultDirectoryTooLong, 0, 0,
                      kDirectoryPartSize - 1);
    }
    return JOB_DONE;
}

int16_t ResolveBareName(const char* programArgument, size_t nameLength, char* defaultDirectory,
                        ProgramPath* out) {
    size_t directoryLength = 0;
    NoVerdict why;
    if (CheckBareName(programArgument, nameLength, defaultDirectory, &directoryLength, &why) !=
        JOB_DONE) {
        return JOB_BAD_ARGUMENT;
    }
    text::UpperCaseAscii(defaultDirectory);
    memcpy(out->directoryPart, defaultDirectory, directoryLength + 1);
    out->directoryLength = directoryLength;
    out->filePart = programArgument;
    out->fileLength = nameLength;
    return JOB_DONE;
}

// The argument runs up to end.
template <typename Why>
int16_t ResolveWithDirectories(const char* programArgument, const char* end, ProgramPath* out,
                               Why* why) {
    const char* first = programArgument + 1;  // past the leading separator
    const char* firstEnd = FindComponentEnd(first, end);
    if (firstEnd == nullptr) {
        return Refuse(why, ProgramPathFault::kNoComponentSeparator, 1,
                      static_cast<size_t>(end - first), 0);
    }
    size_t firstLength = static_cast<size_t>(firstEnd - first);
    if (firstLength > kMaxComponentLength) {
        return Refuse(why, ProgramPathFault::kFirstComponentTooLong, 1, firstLength,
                      kMaxComponentLength);
    }
    out->directoryLength = 0;
    AppendDirectory(out, "\\", 1);
    AppendDirectory(out, first, firstLength);
    if (TakesProgramFolderSuffix(first, firstLength))
        AppendDirectory(out, kProgramFolderSuffix, kFolderSuffixLength);

    const char* second = firstEnd + 1;
    const char* secondEnd = FindComponentEnd(second, end);
    if (secondEnd == nullptr) {
        TakeFilePart(out, second, end);
        return JOB_DONE;
    }
    size_t secondLength = static_cast<size_t>(secondEnd - second);
    if (secondLength > kMaxComponentLength) {
        return Refuse(why, ProgramPathFault::kSecondComponentTooLong,
                      static_cast<size_t>(second - programArgument), secondLength,
                      kMaxComponentLength);
    }
    AppendDirectory(out, "\\", 1);
    AppendDirectory(out, second, secondLength);
    if (TakesWorkpieceFolderSuffix(second, secondLength))
        AppendDirectory(out, kWorkpieceFolderSuffix, kFolderSuffixLength);
    TakeFilePart(out, secondEnd + 1, end);
    return JOB_DONE;
}

}  // namespace

int16_t ResolveProgramPath(const char* programArgument, char* defaultDirectory, ProgramPath* out) {
    size_t length = strlen(programArgument);
    if (length > kMaxProgramArgumentLength)
        return JOB_BAD_ARGUMENT;
    if (!IsProgramSeparator(programArgument[0]))
        return ResolveBareName(programArgument, length, defaultDirectory, out);
    NoVerdict why;
    return ResolveWithDirectories(programArgument, programArgument + length, out, &why);
}

ProgramPathVerdict ExplainProgramPath(const char* programArgument, const char* defaultDirectory) {
    ProgramPathVerdict why{ProgramPathFault::kNone, 0, 0, 0};
    size_t length = strlen(programArgument);
    if (length > kMaxProgramArgumentLength) {
        Refuse(&why, ProgramPathFault::kArgumentTooLong, 0, length, kMaxProgramArgumentLength);
        return why;
    }
    if (!IsProgramSeparator(programArgument[0])) {
        size_t directoryLength = 0;
        CheckBareName(programArgument, length, defaultDirectory, &directoryLength, &why);
        return why;
    }
    ProgramPath scratch;  // built and dropped: the explanation writes nothing of the caller's
    ResolveWithDirectories(programArgument, programArgument + length, &scratch, &why);
    return why;
}
