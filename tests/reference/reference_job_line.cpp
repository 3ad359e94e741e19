// The job-line split as it was before the single-pass scan (two searches for the cuts, then one
// loop per token), kept unchanged as the reference for differential tests. Not part of the library.
#include "reference_job_line.h"

#include <cstdint>
#include <cstring>

#include "common/text.h"
#include "joblist.h"

namespace reference {

namespace {

// Character classes of the grammar, looked up once per character.
constexpr uint8_t kBlankClass = 1;    // space, tab
constexpr uint8_t kLineEndClass = 2;  // line feed, terminator

struct CharacterClasses {
    uint8_t of[256] = {};
    constexpr CharacterClasses() {
        of[static_cast<uint8_t>(' ')] = of[static_cast<uint8_t>('\t')] = kBlankClass;
        of[static_cast<uint8_t>('\n')] = of[0] = kLineEndClass;
    }
};
constexpr CharacterClasses kClasses;

uint8_t ClassOf(char c) {
    return kClasses.of[static_cast<uint8_t>(c)];
}
bool IsBlank(char c) {
    return ClassOf(c) == kBlankClass;
}
bool EndsLine(char c) {
    return ClassOf(c) == kLineEndClass;
}

// Upper-cases while the token is scanned, where the grammar asks for it.
char Cased(char c, bool upper) {
    return upper ? text::ToUpperAscii(c) : c;
}

// Ends a token of `length` characters in place, cut to 499.
void EndToken(char* token, size_t length) {
    token[length < kTokenFieldSize - 1 ? length : kTokenFieldSize - 1] = '\0';
}

// The cursor after a token ending at c: a blank separator is replaced by the token's terminator,
// so the cursor passes it first.
char* PastToken(char* c) {
    return IsBlank(*c) ? c + 1 : c;
}

// Token 1, 2 and 4: up to the next blank, line feed or end of text.
char* TakeWord(char** cursor, bool upper) {
    char* start = *cursor;
    char* c = start;
    for (; ClassOf(*c) == 0; ++c)
        *c = Cased(*c, upper);
    *cursor = PastToken(c);
    EndToken(start, static_cast<size_t>(c - start));
    return start;
}

// Token 3: blanks within its first four characters are dropped ("CH = 1" is "CH=1"); the kept
// characters move down in place, never ahead of the reading.
char* TakeChannelArgument(char** cursor, bool upper) {
    char* start = *cursor;
    char* c = start;
    size_t length = 0;
    for (; !EndsLine(*c); ++c) {
        if (IsBlank(*c)) {
            if (length >= 4)
                break;
            continue;
        }
        if (length < kTokenFieldSize - 1)
            start[length] = Cased(*c, upper);
        ++length;
    }
    *cursor = PastToken(c);
    EndToken(start, length);
    return start;
}

bool SkipBlanksIn(char** cursor) {
    char* c = *cursor;
    while (IsBlank(*c))
        ++c;
    *cursor = c;
    return !EndsLine(*c);
}

// The split of SplitJobLine; with upperArguments the program and channel arguments are
// upper-cased in place as they are scanned.
int16_t SplitTokens(char* line, JobLine* out, bool upperArguments) {
    // One look for the cuts: the text ends at the first "(" or ";", the comment starts after the
    // first "#" before that.
    char* end = line + strcspn(line, "(;");
    *end = '\0';
    out->comment = nullptr;
    char* hash = static_cast<char*>(memchr(line, '#', static_cast<size_t>(end - line)));
    if (hash != nullptr) {
        *hash = '\0';
        out->comment = hash + 1;
        end = hash;
    }
    out->commandWord = out->programArgument = out->channelArgument = out->extraArgument = end;

    char* cursor = line;
    if (!SkipBlanksIn(&cursor))
        return 0;
    out->commandWord = TakeWord(&cursor, false);
    if (!SkipBlanksIn(&cursor))
        return 1;
    out->programArgument = TakeWord(&cursor, upperArguments);
    if (!SkipBlanksIn(&cursor))
        return 2;
    out->channelArgument = TakeChannelArgument(&cursor, upperArguments);
    if (!SkipBlanksIn(&cursor))
        return 3;
    out->extraArgument = TakeWord(&cursor, false);
    return 4;
}

// The command words upper-cased into four bytes, compared at once.
uint32_t UpperWord(const char* word) {
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i)
        packed = (packed << 8) | static_cast<uint8_t>(text::ToUpperAscii(word[i]));
    return packed;
}
constexpr uint32_t Packed(const char (&word)[5]) {
    return (uint32_t(uint8_t(word[0])) << 24) | (uint32_t(uint8_t(word[1])) << 16) |
           (uint32_t(uint8_t(word[2])) << 8) | uint32_t(uint8_t(word[3]));
}

}  // namespace

int16_t SplitJobLine(char* line, JobLine* out) {
    return SplitTokens(line, out, false);
}

CommandKind ClassifyCommand(const char* commandWord) {
    size_t length = strnlen(commandWord, 7);
    if (length == 4) {
        uint32_t word = UpperWord(commandWord);
        if (word == Packed("LOAD"))
            return kLoadCommand;
        if (word == Packed("COPY"))
            return kCopyCommand;
        return kNotACommand;
    }
    if (length == 6 && text::EqualsIgnoreCase(commandWord, "SELECT"))
        return kSelectCommand;
    return kNotACommand;
}

int16_t ParseJobLine(char* line, JobLine* out, CommandKind* kind) {
    *kind = kNoCommand;
    // Upper-cased during the split: a line that turns out not to be a command is not used.
    int16_t tokens = SplitTokens(line, out, true);
    if (tokens == 0)
        return JOB_DONE;
    *kind = kNotACommand;
    if (tokens == 1)
        return JOB_BAD_ARGUMENT;
    *kind = ClassifyCommand(out->commandWord);
    return *kind == kNotACommand ? JOB_NOT_A_COMMAND : JOB_DONE;
}

}  // namespace reference
