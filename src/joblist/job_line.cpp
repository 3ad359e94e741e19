// Splitting and classification of job-list lines.
#include "joblist/job_line.h"

#include <cstdint>
#include <cstring>

#include "common/text.h"

namespace {

// What the scan needs to know of a byte, from one table look-up of the grammar's classes
// (ClassOfJobByte). The same look-up gives a token character's upper case.
constexpr uint8_t kTokenClass = static_cast<uint8_t>(JobByte::kToken);
constexpr uint8_t kBlankClass = static_cast<uint8_t>(JobByte::kBlank);
constexpr uint8_t kLineEndClass = static_cast<uint8_t>(JobByte::kLineEnd);
constexpr uint8_t kCutClass = static_cast<uint8_t>(JobByte::kCut);
static_assert(kTokenClass < kBlankClass && kBlankClass < kLineEndClass && kLineEndClass < kCutClass,
              "EndsText takes every class from the line end on");
static_assert(kCutMarks[0] == kRemarkMarks[0] && kCutMarks[1] == kRemarkMarks[1] &&
              kCutMarks[2] == kCommentMark && kCutMarks[3] == '\0');

struct ScanTables {
    uint8_t classOf[256] = {};
    // The upper case of each token character; 0 for every byte that ends a token, so the
    // upper-casing scan needs no second look-up to know where to stop.
    char upperToken[256] = {};
    constexpr ScanTables() {
        for (int b = 0; b < 256; ++b) {
            char c = static_cast<char>(b);
            JobByte kind = ClassOfJobByte(c);
            classOf[b] = static_cast<uint8_t>(kind);
            upperToken[b] = kind == JobByte::kToken ? text::ToUpperAscii(c) : '\0';
        }
    }
};
constexpr ScanTables kTables;

uint8_t ClassOf(char c) {
    return kTables.classOf[static_cast<uint8_t>(c)];
}
bool IsBlank(char c) {
    return ClassOf(c) == kBlankClass;
}
// The text of the line ends at a line feed, the terminator and every cut.
bool EndsText(char c) {
    return ClassOf(c) >= kLineEndClass;
}

// Ends a token of `length` characters in place, cut to 499; returns the length it keeps.
size_t EndToken(char* token, size_t length) {
    size_t kept = length < kTokenFieldSize - 1 ? length : kTokenFieldSize - 1;
    token[kept] = '\0';
    return kept;
}

// Token 1, 2 and 4: up to the next blank, line feed, cut or end of text; upper-cased in place
// where the grammar asks for it. Returns where it stopped.
char* ScanWord(char* c, bool upper) {
    if (!upper) {
        while (ClassOf(*c) == kTokenClass)
            ++c;
        return c;
    }
    for (char cased; (cased = kTables.upperToken[static_cast<uint8_t>(*c)]) != '\0'; ++c)
        *c = cased;
    return c;
}

// Token 3: blanks within its first four characters are dropped ("CH = 1" is "CH=1"); the kept
// characters move down in place, never ahead of the reading. Returns where it stopped; *length is
// the number of characters kept.
char* ScanChannelArgument(char* start, bool upper, size_t* length) {
    char* c = start;
    size_t kept = 0;
    for (; !EndsText(*c); ++c) {
        if (IsBlank(*c)) {
            if (kept >= 4)
                break;
            continue;
        }
        if (kept < kTokenFieldSize - 1)
            start[kept] = upper ? text::ToUpperAscii(*c) : *c;
        ++kept;
    }
    *length = kept;
    return c;
}

// After the token scan stopped at `from`, whose byte was `first` before a token's terminator may
// have replaced it: the text ends at the first "(" or ";" (or the end of the line's buffer), and a
// "#" before that starts the comment. Every byte before `from` is known to be neither. Writes the
// terminators of the cuts; returns the end of the text.
char* FinishCuts(char* from, char first, JobLine* out) {
    out->comment = nullptr;
    if (first == '\0')
        return from;
    // Past a line feed or after the fourth token the rest is still searched: the cuts apply to the
    // whole buffer, as far as its terminator.
    char* cut = from;
    char kind = first;
    // Loops of the class table, not strcspn: the rest is short, and some C libraries search it
    // with a nested loop over the marks (some 40 ns a call under Wine).
    if (ClassOf(first) != kCutClass) {
        cut = from + 1;
        while (*cut != '\0' && ClassOf(*cut) != kCutClass)
            ++cut;
        kind = *cut;
    }
    *cut = '\0';
    if (kind == kCommentMark) {
        char* comment = cut + 1;
        out->comment = comment;
        char* end = comment;
        while (*end != '\0' && !IsRemarkMark(*end))
            ++end;
        *end = '\0';
    }
    return cut;
}

// Where the split tells the text's end: LocateJobLineTokens keeps it; the line handlers compile
// without it.
struct NoTextEnd {};
void KeepTextEnd(NoTextEnd*, char*) {}
void KeepTextEnd(char** kept, char* end) {
    *kept = end;
}

// The split of SplitJobLine in one pass over the tokens; with upperArguments the program and
// channel arguments are upper-cased in place as they are scanned. *commandLength is the length of
// the command word; the text's end (its first cut or its terminator) goes to textEnd.
template <typename TextEnd>
int16_t SplitTokens(char* line, JobLine* out, bool upperArguments, size_t* commandLength,
                    TextEnd* textEnd) {
    char** fields[] = {&out->commandWord, &out->programArgument, &out->channelArgument,
                       &out->extraArgument};
    constexpr int16_t kMaxTokens = 4;
    int16_t tokens = 0;
    char* c = line;
    char first = '\0';  // the byte at c before a terminator replaced it
    *commandLength = 0;
    for (;;) {
        while (IsBlank(*c))
            ++c;
        first = *c;
        if (tokens == kMaxTokens || EndsText(first))
            break;
        char* start = c;
        size_t length;
        if (tokens == 2) {
            c = ScanChannelArgument(start, upperArguments, &length);
        } else {
            c = ScanWord(start, upperArguments && tokens == 1);
            length = static_cast<size_t>(c - start);
        }
        first = *c;
        length = EndToken(start, length);
        if (tokens == 0)
            *commandLength = length;
        *fields[tokens++] = start;
        // A blank separator is passed (its terminator replaced it); anything else ends the text.
        if (!IsBlank(first))
            break;
        ++c;
    }
    out->textAfterTokens = tokens == kMaxTokens && !EndsText(first);
    char* end = FinishCuts(c, first, out);
    KeepTextEnd(textEnd, end);
    // A token the line does not reach is empty: it points at the text's end.
    for (int16_t i = tokens; i < kMaxTokens; ++i)
        *fields[i] = end;
    return tokens;
}

// The command word by its length, which the scan already knows (the word need not be
// terminated): its letters packed and compared with each packed command word at once.
CommandKind ClassifyWord(const char* word, size_t length) {
    if (length > kLongestCommandWord)
        return kNotACommand;
    uint64_t packed = 0;
    for (size_t i = 0; i < length; ++i)
        packed = PackCommandLetter(packed, text::ToUpperAscii(word[i]));
    return ClassifyPackedCommandWord(packed, length);
}

}  // namespace

int16_t SkipBlanks(const char** cursor) {
    while (IsBlank(**cursor))
        ++*cursor;
    return ClassOf(**cursor) == kLineEndClass ? 0 : 1;
}

int16_t SplitJobLine(char* line, JobLine* out) {
    size_t commandLength;
    return SplitTokens(line, out, false, &commandLength, static_cast<NoTextEnd*>(nullptr));
}

int16_t LocateJobLineTokens(const char* line, JobLineTokens* out) {
    size_t length = strnlen(line, kJobLineBufferSize - 1);
    out->length = length;
    memcpy(out->split, line, length);
    out->split[length] = '\0';
    JobLine split;
    size_t commandLength;
    char* textEnd;
    out->count = SplitTokens(out->split, &split, false, &commandLength, &textEnd);
    out->cut = static_cast<size_t>(textEnd - out->split);
    const char* tokens[] = {split.commandWord, split.programArgument, split.channelArgument,
                            split.extraArgument};
    for (int16_t i = 0; i < 4; ++i) {
        out->offsets[i] = static_cast<size_t>(tokens[i] - out->split);
        // Only the channel argument has blanks inside it (the split drops them): it ends past
        // its last character.
        size_t kept = strlen(tokens[i]);
        out->ends[i] =
            kept == 0 ? out->offsets[i] : TokenCharacterOffset(line, *out, i, kept - 1) + 1;
    }
    // The fourth token ends at a blank, a cut or the end of the text (its part past 499
    // characters is dropped too); whatever else follows it is left out.
    out->trailing = 0;
    out->trailingLength = 0;
    if (out->count == 4) {
        size_t at = out->ends[3];
        while (at < length && IsBlank(line[at]))
            ++at;
        out->trailing = at;
        size_t end = at;
        while (at < length && !EndsText(line[at])) {
            ++at;
            if (!IsBlank(line[at - 1]))
                end = at;
        }
        out->trailingLength = end - out->trailing;
    }
    return out->count;
}

size_t TokenCharacterOffset(const char* line, const JobLineTokens& tokens, int16_t token,
                            size_t index) {
    size_t at = tokens.offsets[token];
    if (token != 2)
        return at + index;
    // The kept characters of the channel argument are the line's non-blanks from its start.
    for (size_t seen = 0; at < tokens.length; ++at) {
        if (IsBlank(line[at]))
            continue;
        if (seen == index)
            return at;
        ++seen;
    }
    return tokens.length;
}

CommandKind ClassifyCommand(const char* commandWord) {
    return ClassifyWord(commandWord, strnlen(commandWord, kLongestCommandWord + 1));
}

int16_t ParseJobLine(char* line, JobLine* out, CommandKind* kind) {
    *kind = kNoCommand;
    // Upper-cased during the split: a line that turns out not to be a command is not used.
    size_t commandLength;
    int16_t tokens = SplitTokens(line, out, true, &commandLength, static_cast<NoTextEnd*>(nullptr));
    if (tokens == 0)
        return JOB_DONE;
    *kind = kNotACommand;
    if (tokens == 1)
        return JOB_BAD_ARGUMENT;
    *kind = ClassifyWord(out->commandWord, commandLength);
    return *kind == kNotACommand ? JOB_NOT_A_COMMAND : JOB_DONE;
}
