// The common line shape in one pass (fused_line.h). The rules it keeps are read from the passes'
// own definitions: the byte classes and command words of job_line.h, the separators, limits and
// suffixes of program_path.h, the command forms of command_targets.h and the stream's line cut.
// What it does not take it leaves before it has changed anything, so the passes then handle the
// line as if it had not looked.
#include "joblist/fused_line.h"

#include <cstring>

#include "common/field_sizes.h"
#include "common/text.h"
#include "joblist.h"
#include "joblist/command_line.h"
#include "joblist/command_targets.h"
#include "joblist/job_line.h"
#include "joblist/job_observer.h"
#include "joblist/program_path.h"
#include "settings/settings.h"

FusedLineState gFusedLines;

namespace {

// What the scan needs of a byte, from one look-up. `upper` is a token character's upper case,
// and 0 for each byte the scan must stop at and look at: what ends a token (a blank, the end of
// the line, a cut mark), the program's separators and wildcard, and a CR, which the passes read
// as a token character but which the common shape holds only where the read drops it, right
// before the line feed.
constexpr uint8_t kBlank = 1;
constexpr uint8_t kCutMark = 2;
constexpr uint8_t kEndsCutSearch = 4;  // a cut mark or the end of the text: where the tokens end
constexpr uint8_t kEndsComment = 8;    // a remark mark or the end of the text

struct FusedTables {
    char upper[256] = {};
    // The same, stopping at a dot as well: the scan of a directory component, whose suffix
    // depends on whether it holds one.
    char upperInComponent[256] = {};
    uint8_t flags[256] = {};
    constexpr FusedTables() {
        for (int b = 0; b < 256; ++b) {
            char c = static_cast<char>(b);
            JobByte kind = ClassOfJobByte(c);
            bool stops = kind != JobByte::kToken || IsProgramSeparator(c) ||
                         c == kWildcardCharacter || c == '\r';
            upper[b] = stops ? '\0' : text::ToUpperAscii(c);
            upperInComponent[b] = c == '.' ? '\0' : upper[b];
            bool endsText = kind == JobByte::kLineEnd || c == '\r';
            flags[b] = static_cast<uint8_t>(
                (kind == JobByte::kBlank ? kBlank : 0) | (kind == JobByte::kCut ? kCutMark : 0) |
                (endsText || kind == JobByte::kCut ? kEndsCutSearch : 0) |
                (endsText || IsRemarkMark(c) ? kEndsComment : 0));
        }
    }
};
constexpr FusedTables kFused;

char UpperOf(char c) {
    return kFused.upper[static_cast<uint8_t>(c)];
}
bool Holds(char c, uint8_t flags) {
    return (kFused.flags[static_cast<uint8_t>(c)] & flags) != 0;
}

const char* SkipBlanks(const char* c) {
    while (Holds(*c, kBlank))
        ++c;
    return c;
}

// The command words as one load of the line's first eight bytes compares them: a word's letters
// in the bytes they take in memory, lower case, and the bit that tells a letter's two cases
// apart (0x20) set in `fold` for each, so that a word in any case matches after an OR.
struct LoadedCommandWord {
    uint64_t lower;
    uint64_t fold;
    uint64_t mask;
    size_t length;
    CommandKind kind;
};
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");

constexpr LoadedCommandWord LoadCommandWord(const CommandWord& entry) {
    LoadedCommandWord loaded{0, 0, 0, 0, entry.kind};
    for (; entry.word[loaded.length] != '\0'; ++loaded.length) {
        int shift = static_cast<int>(8 * loaded.length);
        uint64_t upper = static_cast<uint8_t>(text::ToUpperAscii(entry.word[loaded.length]));
        loaded.lower |= (upper | 0x20) << shift;
        loaded.fold |= uint64_t{0x20} << shift;
        loaded.mask |= uint64_t{0xFF} << shift;
    }
    return loaded;
}

inline constexpr LoadedCommandWord kLoadedCommandWords[] = {LoadCommandWord(kCommandWords[0]),
                                                            LoadCommandWord(kCommandWords[1]),
                                                            LoadCommandWord(kCommandWords[2])};

constexpr bool CommandWordsLoad() {
    for (const CommandWord& entry : kCommandWords) {
        size_t length = 0;
        for (; entry.word[length] != '\0'; ++length) {
            char upper = text::ToUpperAscii(entry.word[length]);
            if (upper < 'A' || upper > 'Z')
                return false;  // the fold holds for letters only
        }
        if (length > 7)
            return false;  // the word and the blank after it are in the eight bytes
    }
    return sizeof kLoadedCommandWords / sizeof kLoadedCommandWords[0] ==
           sizeof kCommandWords / sizeof kCommandWords[0];
}
static_assert(CommandWordsLoad());

// The command word at `word` followed by a blank, from one load, when the text holds eight bytes
// there: its kind, with *end past it; kNoCommand when it is not one of them so followed, for the
// scan to judge.
CommandKind MatchLoadedCommandWord(const char* word, const char* textEnd, const char** end) {
    if (textEnd - word < 8)
        return kNoCommand;
    uint64_t bytes;
    memcpy(&bytes, word, sizeof bytes);
    for (const LoadedCommandWord& entry : kLoadedCommandWords) {
        if (((bytes | entry.fold) & entry.mask) == entry.lower &&
            Holds(word[entry.length], kBlank)) {
            *end = word + entry.length;
            return entry.kind;
        }
    }
    return kNoCommand;
}

// Copies token characters, upper-cased by the table, up to the first byte it stops at.
const char* CopyUpper(const char* from, char*& to, const char (&upper)[256] = kFused.upper) {
    char* out = to;
    for (char cased; (cased = upper[static_cast<uint8_t>(*from)]) != '\0'; ++from)
        *out++ = cased;
    to = out;
    return from;
}

// A directory component: copied as CopyUpper copies, and whether it holds a dot.
const char* CopyComponent(const char* from, char*& to, bool* holdsDot) {
    const char* c = CopyUpper(from, to, kFused.upperInComponent);
    *holdsDot = *c == '.';
    while (*c == '.') {
        *to++ = '.';
        c = CopyUpper(c + 1, to, kFused.upperInComponent);
    }
    return c;
}

// The first byte from c on with one of the flags, passing a CR before the text's end (a
// character there, for the passes as for the command line). The byte at textEnd, the line feed
// or the CR before it, ends every search.
const char* FindStop(const char* c, const char* textEnd, uint8_t flags) {
    for (;; ++c) {
        while (!Holds(*c, flags))
            ++c;
        if (*c != '\r' || c == textEnd)
            return c;
    }
}

// "/A/FILE" or "/A/B/FILE" written at `out` as the directory part and file part of the command
// line ("\A[.DIR]\FILE", "\A[.DIR]\B[.WPD]\FILE"), upper-cased. Returns where the argument
// stopped, or null where the passes refuse it (no end to the first component, a component over
// its limit). A stop at anything but a blank, a cut mark or the text's end is left to the caller
// to refuse: a wildcard, a lone CR, and the other kind of separator, since with both kinds after
// the first character which one ends a component depends on the rest of the argument.
const char* WriteDirectoryForm(const char* argument, char*& out) {
    *out++ = '\\';
    char* component = out;
    bool holdsDot;
    const char* c = CopyComponent(argument + 1, out, &holdsDot);
    const char separator = *c;
    if (!IsProgramSeparator(separator))
        return nullptr;
    size_t length = static_cast<size_t>(out - component);
    if (length > kMaxComponentLength)
        return nullptr;
    // The suffix is stored whole either way (the room allows for it) and kept when it applies.
    memcpy(out, kProgramFolderSuffix, kFolderSuffixLength);
    out += TakesProgramFolderSuffix(component, length, holdsDot) ? kFolderSuffixLength : 0;
    *out++ = '\\';
    component = out;
    c = CopyComponent(c + 1, out, &holdsDot);
    if (*c != separator)
        return c;  // what followed the first component is the file part
    length = static_cast<size_t>(out - component);
    if (length > kMaxComponentLength)
        return nullptr;
    memcpy(out, kWorkpieceFolderSuffix, kFolderSuffixLength);
    out += TakesWorkpieceFolderSuffix(holdsDot) ? kFolderSuffixLength : 0;
    *out++ = '\\';
    // The file part is the rest, separators of the argument's kind among its characters.
    for (c = CopyUpper(c + 1, out); *c == separator; c = CopyUpper(c + 1, out))
        *out++ = separator;
    return c;
}

// A bare name written at `out`: the default directory upper-cased (its line feeds as CR LF, as the
// stream writes a directory from the host), "\", the name. The host's directory is only read
// here. Returns where the name stopped, or null when it is over its limit; a separator or a
// wildcard stops it, for the caller to refuse.
const char* WriteBareName(const char* argument, const char* defaultDirectory,
                          size_t directoryLength, char*& out) {
    for (size_t i = 0; i < directoryLength; ++i) {
        char d = defaultDirectory[i];
        if (d == '\n')
            *out++ = '\r';
        *out++ = text::ToUpperAscii(d);
    }
    *out++ = '\\';
    char* name = out;
    const char* c = CopyUpper(argument, out);
    if (static_cast<size_t>(out - name) > kMaxBareNameLength)
        return nullptr;
    return c;
}

// A copy of a fixed text whose length the compiler knows.
template <size_t kLength>
char* CopyFixed(char* to, const char* text) {
    memcpy(to, text, kLength);
    return to + kLength;
}

// The most a command line takes beyond its job line's characters: each of its bytes stands for
// one of the job line's, but for the head, the two folder suffixes, COPY's " -m", the CR LF of a
// comment's line feed and the line's own CR LF, and a bare name's directory (its line feeds
// doubled) and backslash.
template <CommandKind kKind>
constexpr size_t kBeyondLine = LoadCopyFormOf(kKind).head.length + 2 * kFolderSuffixLength +
                               LoadCopyFormOf(kKind).afterPath.length + 4;
constexpr size_t BareNameRoom(size_t directoryLength) {
    return 2 * directoryLength + 1;
}
// Room for a command line that the write buffer may not have: it is assembled there and handed
// to the stream whole, which writes it as it writes any line.
constexpr size_t kScratchSize =
    kJobLineReadLimit + kBeyondLine<kCopyCommand> + BareNameRoom(kDirectoryPartSize - 1);
static_assert(kBeyondLine<kLoadCommand> <= kBeyondLine<kCopyCommand>);

// The command line of a LOAD or COPY line whose program argument starts at `argument`, assembled
// in the CommandFile's write buffer (or in `scratch`) and written; false, with nothing written
// or changed, for any line the passes handle otherwise.
template <CommandKind kKind>
[[gnu::always_inline]] inline bool WriteFusedCommand(platform::Stream& commandFile,
                                                     const char* argument, const char* line,
                                                     const char* textEnd, char* defaultDirectory,
                                                     char* scratch) {
    static constexpr CommandForm kForm = LoadCopyFormOf(kKind);
    size_t bound = static_cast<size_t>(textEnd - line) + kBeyondLine<kKind>;
    const bool bare = !IsProgramSeparator(*argument);
    size_t directoryLength = 0;
    if (bare) {
        // The passes refuse a bare name without a directory that fits its field.
        if (defaultDirectory == nullptr)
            return false;
        directoryLength = strnlen(defaultDirectory, kDirectoryPartSize);
        if (directoryLength == kDirectoryPartSize)
            return false;
        bound += BareNameRoom(directoryLength);
    }
    char* room = commandFile.LineRoom(bound);
    char* start = room != nullptr ? room : scratch;
    char* out = CopyFixed<kForm.head.length>(start, kForm.head.text);
    const char* c = bare ? WriteBareName(argument, defaultDirectory, directoryLength, out)
                         : WriteDirectoryForm(argument, out);
    if (c == nullptr || static_cast<size_t>(c - argument) > kMaxProgramArgumentLength)
        return false;
    // The argument ends at a blank, a cut mark or the text's end; anything else there (a NUL, a
    // lone CR, a wildcard, a separator its form does not take) is the passes' to judge.
    const bool atTextEnd = c == textEnd;
    if (!atTextEnd && !Holds(*c, kBlank | kCutMark))
        return false;
    out = CopyFixed<kForm.afterPath.length>(out, kForm.afterPath.text);
    // The channel and extra arguments are not read without machine switch: what counts is the
    // first cut mark. After "#" the comment runs to the next remark mark, or to the text's end
    // and then holds the line feed.
    if (!atTextEnd) {
        const char* cutMark = Holds(*c, kBlank) ? FindStop(c + 1, textEnd, kEndsCutSearch) : c;
        if (*cutMark == kCommentMark) {
            const char* comment = cutMark + 1;
            const char* commentEnd = FindStop(comment, textEnd, kEndsComment);
            out = platform::CopyTextPiece(out, kCommentSuffix);
            out = platform::CopyTextPiece(
                out, {comment, static_cast<size_t>(commentEnd - comment), true});
            if (commentEnd == textEnd) {
                *out++ = '\r';
                *out++ = '\n';
            }
        }
    }
    // Taken: from here on the line is the fused path's.
    if (bare)
        text::UpperCaseAscii(defaultDirectory);
    if (room != nullptr) {
        commandFile.CommitLine(out);
    } else {
        platform::TextPiece whole = {scratch, static_cast<size_t>(out - scratch), true};
        commandFile.WriteTextLine(&whole, 1);
    }
    return true;
}

// The line from `line` to textEnd, where the passes read a line feed (the byte there is that
// line feed, or the CR before it that the read drops), when it has the common shape: handled,
// and its command line written. Inline in both callers: the loop over the read buffer is the
// path every common line takes.
[[gnu::always_inline]] inline bool WriteFusedLine(const char* line, const char* textEnd,
                                                  platform::Stream& commandFile, int16_t mode,
                                                  char* defaultDirectory, char* scratch) {
    const char* word = SkipBlanks(line);
    const char* c = word;
    CommandKind kind = MatchLoadedCommandWord(word, textEnd, &c);
    if (kind == kNoCommand) {
        uint64_t packed = 0;
        for (char cased; (cased = UpperOf(*c)) != '\0'; ++c)
            packed = PackCommandLetter(packed, cased);
        if (c == word) {
            // No token: blanks, a comment or a remark. A byte the scan stops at inside a token (a
            // separator, a wildcard, a lone CR) starts one for the passes.
            return c == textEnd || ClassOfJobByte(*c) != JobByte::kToken;
        }
        // A command word alone, or one the scan stopped inside, is the passes'.
        if (!Holds(*c, kBlank))
            return false;
        kind = ClassifyPackedCommandWord(packed, static_cast<size_t>(c - word));
    }
    const char* argument = SkipBlanks(c);
    if (argument == textEnd || ClassOfJobByte(*argument) != JobByte::kToken)
        return false;
    // The mode leaves SELECT lines out unless it writes them.
    if (kind == kSelectCommand)
        return mode != JOB_MODE_SELECT;
    if (kind == kLoadCommand) {
        return WriteFusedCommand<kLoadCommand>(commandFile, argument, line, textEnd,
                                               defaultDirectory, scratch);
    }
    if (kind == kCopyCommand) {
        return WriteFusedCommand<kCopyCommand>(commandFile, argument, line, textEnd,
                                               defaultDirectory, scratch);
    }
    return false;
}

}  // namespace

bool FusedLinesApply(HostFileService* service, int16_t mode) {
    // Without a file service every program counts as existing (ProgramExists).
    return gFusedLines.enabled && gJobObserver == nullptr && mode != JOB_MODE_UNLOAD &&
           !MachineSwitchOn() && (gModuleSettings.SkipExistenceCheck != 0 || service == nullptr);
}

int HandleFusedLines(platform::Stream& jobList, platform::Stream& commandFile, int16_t mode,
                     char* defaultDirectory, int lines) {
    char scratch[kScratchSize];
    int handled = 0;
    lines::LineCut cut;
    for (const char* line; handled < lines && (line = jobList.PeekLine(kJobLineReadLimit, &cut));) {
        if (!WriteFusedLine(line, line + cut.copied, commandFile, mode, defaultDirectory, scratch))
            break;
        jobList.SkipLine(cut);
        ++handled;
        if (commandFile.HasError())
            break;
    }
    gFusedLines.handled += handled;
    return handled;
}

bool HandleFusedCopy(const char* line, size_t length, platform::Stream& commandFile, int16_t mode,
                     char* defaultDirectory) {
    // Without its line feed the line is a piece of a longer one, or the last line of the file.
    if (length == 0 || line[length - 1] != '\n')
        return false;
    char scratch[kScratchSize];
    if (!WriteFusedLine(line, line + length - 1, commandFile, mode, defaultDirectory, scratch))
        return false;
    ++gFusedLines.handled;
    return true;
}
