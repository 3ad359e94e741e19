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

// Token 1, 2 and 4: up to the next blank, line feed or end of text.
void CopyWord(const char** cursor, char* field) {
    const char* c = *cursor;
    size_t length = 0;
    while (!EndsLine(*c) && !IsBlank(*c)) {
        if (length < kTokenFieldSize - 1)
            field[length++] = *c;
        ++c;
    }
    field[length] = '\0';
    *cursor = c;
}

// Token 3: blanks within its first four characters are dropped ("CH = 1" is "CH=1").
void CopyChannelArgument(const char** cursor, char* field) {
    const char* c = *cursor;
    size_t length = 0;
    for (; !EndsLine(*c); ++c) {
        if (IsBlank(*c)) {
            if (length >= 4)
                break;
            continue;
        }
        if (length < kTokenFieldSize - 1)
            field[length++] = *c;
    }
    field[length] = '\0';
    *cursor = c;
}

void CutAtFirst(char* line, char mark) {
    char* found = strchr(line, mark);
    if (found != nullptr)
        *found = '\0';
}

}  // namespace

int16_t SkipBlanks(const char** cursor) {
    while (IsBlank(**cursor))
        ++*cursor;
    return EndsLine(**cursor) ? 0 : 1;
}

int16_t SplitJobLine(char* line, JobLine* out) {
    CutAtFirst(line, '(');
    CutAtFirst(line, ';');
    out->comment = nullptr;
    char* hash = strchr(line, '#');
    if (hash != nullptr) {
        *hash = '\0';
        out->comment = hash + 1;
    }

    const char* cursor = line;
    if (SkipBlanks(&cursor) == 0)
        return 0;
    CopyWord(&cursor, out->commandWord);
    if (SkipBlanks(&cursor) == 0)
        return 1;
    CopyWord(&cursor, out->programArgument);
    if (SkipBlanks(&cursor) == 0)
        return 2;
    CopyChannelArgument(&cursor, out->channelArgument);
    if (SkipBlanks(&cursor) == 0)
        return 3;
    CopyWord(&cursor, out->extraArgument);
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
    out->commandWord[0] = out->programArgument[0] = '\0';
    out->channelArgument[0] = out->extraArgument[0] = '\0';
    *kind = kNoCommand;
    int16_t tokens = SplitJobLine(line, out);
    if (tokens == 0)
        return JOB_DONE;
    *kind = kNotACommand;
    if (tokens == 1)
        return JOB_BAD_ARGUMENT;
    *kind = ClassifyCommand(out->commandWord);
    return *kind == kNotACommand ? JOB_NOT_A_COMMAND : JOB_DONE;
}
