// Splitting and classification of job-list lines.
#include "joblist/job_line.h"

#include <cstring>

#include "common/text.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool EndsLine(char c) {
    return c == '\n' || c == '\0';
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
char* TakeWord(char** cursor) {
    char* start = *cursor;
    char* c = start;
    while (!EndsLine(*c) && !IsBlank(*c))
        ++c;
    *cursor = PastToken(c);
    EndToken(start, static_cast<size_t>(c - start));
    return start;
}

// Token 3: blanks within its first four characters are dropped ("CH = 1" is "CH=1"); the kept
// characters move down in place, never ahead of the reading.
char* TakeChannelArgument(char** cursor) {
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
            start[length] = *c;
        ++length;
    }
    *cursor = PastToken(c);
    EndToken(start, length);
    return start;
}

bool SkipBlanksIn(char** cursor) {
    const char* c = *cursor;
    int16_t onToken = SkipBlanks(&c);
    *cursor += c - *cursor;
    return onToken != 0;
}

}  // namespace

int16_t SkipBlanks(const char** cursor) {
    while (IsBlank(**cursor))
        ++*cursor;
    return EndsLine(**cursor) ? 0 : 1;
}

int16_t SplitJobLine(char* line, JobLine* out) {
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
    out->commandWord = TakeWord(&cursor);
    if (!SkipBlanksIn(&cursor))
        return 1;
    out->programArgument = TakeWord(&cursor);
    if (!SkipBlanksIn(&cursor))
        return 2;
    out->channelArgument = TakeChannelArgument(&cursor);
    if (!SkipBlanksIn(&cursor))
        return 3;
    out->extraArgument = TakeWord(&cursor);
    return 4;
}

CommandKind ClassifyCommand(const char* commandWord) {
    if (text::EqualsIgnoreCase(commandWord, "LOAD"))
        return kLoadCommand;
    if (text::EqualsIgnoreCase(commandWord, "COPY"))
        return kCopyCommand;
    if (text::EqualsIgnoreCase(commandWord, "SELECT"))
        return kSelectCommand;
    return kNotACommand;
}

int16_t ParseJobLine(char* line, JobLine* out, CommandKind* kind) {
    *kind = kNoCommand;
    int16_t tokens = SplitJobLine(line, out);
    if (tokens == 0)
        return JOB_DONE;
    *kind = kNotACommand;
    if (tokens == 1)
        return JOB_BAD_ARGUMENT;
    *kind = ClassifyCommand(out->commandWord);
    if (*kind == kNotACommand)
        return JOB_NOT_A_COMMAND;
    text::UpperCaseAscii(out->programArgument);
    text::UpperCaseAscii(out->channelArgument);
    return JOB_DONE;
}
