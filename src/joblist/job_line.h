// Grammar of one job-list line: cuts at "(", ";" and "#", up to four tokens, the command word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/field_sizes.h"
#include "common/text.h"
#include "joblist.h"

// The tokens are views into the line's own buffer, each terminated in place; a token the line
// does not reach is empty (it points at the line's end).
struct JobLine {
    char* commandWord;
    char* programArgument;
    char* channelArgument;
    char* extraArgument;
    const char* comment;   // text after the first "#", inside the line's buffer; null when absent
    bool textAfterTokens;  // the text goes on after the fourth token: the split leaves it out
};

enum CommandKind : int16_t {
    kNotACommand = -1,
    kNoCommand = 0,  // a line without tokens: only blanks, a comment or a remark
    kLoadCommand = 1,
    kCopyCommand = 2,
    kSelectCommand = 3,
};

// The command words and what each names, in the order a list offers them: the one table that
// ClassifyCommand reads (ASCII case ignored).
struct CommandWord {
    const char* word;
    CommandKind kind;
};
inline constexpr CommandWord kCommandWords[] = {
    {"LOAD", kLoadCommand}, {"COPY", kCopyCommand}, {"SELECT", kSelectCommand}};

// The command words as a scan that upper-cases as it goes compares them: the letters upper-cased
// into one integer, the last in the lowest byte, and the length (none is longer than eight).
constexpr size_t kLongestCommandWord = 8;

constexpr uint64_t PackCommandLetter(uint64_t packed, char upper) {
    return packed << 8 | static_cast<uint8_t>(upper);
}

struct PackedCommandWord {
    uint64_t packed;
    size_t length;
    CommandKind kind;
};

constexpr PackedCommandWord PackCommandWord(const CommandWord& entry) {
    PackedCommandWord packed{0, 0, entry.kind};
    for (; entry.word[packed.length] != '\0'; ++packed.length)
        packed.packed =
            PackCommandLetter(packed.packed, text::ToUpperAscii(entry.word[packed.length]));
    return packed;
}

inline constexpr PackedCommandWord kPackedCommandWords[] = {PackCommandWord(kCommandWords[0]),
                                                            PackCommandWord(kCommandWords[1]),
                                                            PackCommandWord(kCommandWords[2])};
static_assert(sizeof kPackedCommandWords / sizeof kPackedCommandWords[0] ==
              sizeof kCommandWords / sizeof kCommandWords[0]);

constexpr bool CommandWordsPack() {
    for (const PackedCommandWord& entry : kPackedCommandWords) {
        if (entry.length == 0 || entry.length > kLongestCommandWord)
            return false;
    }
    return true;
}
static_assert(CommandWordsPack(), "every command word must pack into 64 bits");

// The kind of a word of `length` characters whose upper-cased letters packed into `packed` (for a
// word longer than kLongestCommandWord, whatever the integer holds: no command word is as long).
constexpr CommandKind ClassifyPackedCommandWord(uint64_t packed, size_t length) {
    for (const PackedCommandWord& entry : kPackedCommandWords) {
        if (entry.length == length && entry.packed == packed)
            return entry.kind;
    }
    return kNotACommand;
}

// The one extra argument of a SELECT line the library reads (its command line then ends in
// " DISK"); anything else there is left out.
inline constexpr char kDiskArgument[] = "DISK";

// The marks that cut a line's text: "(" and ";" end it (a remark follows); "#" ends the tokens
// and starts the comment, which runs to the next "(" or ";".
inline constexpr char kCommentMark = '#';
inline constexpr char kRemarkMarks[] = "(;";
inline constexpr char kCutMarks[] = "(;#";

constexpr bool IsRemarkMark(char c) {
    return c == kRemarkMarks[0] || c == kRemarkMarks[1];
}

// What the split tells of a byte: a token character, a blank between tokens (space, tab), the end
// of the line (line feed, terminator) or a cut mark. Every scan of the grammar reads this one rule.
enum class JobByte : uint8_t { kToken, kBlank, kLineEnd, kCut };

constexpr JobByte ClassOfJobByte(char c) {
    if (c == ' ' || c == '\t')
        return JobByte::kBlank;
    if (c == '\n' || c == '\0')
        return JobByte::kLineEnd;
    if (c == kCommentMark || IsRemarkMark(c))
        return JobByte::kCut;
    return JobByte::kToken;
}

// Splits the line in place (the first "(", ";" and "#" are overwritten with terminators, and so
// is the character after each token) into the JobLine. A token longer than 499 characters is cut
// there. Returns the number of tokens, 0 to 4.
int16_t SplitJobLine(char* line, JobLine* out);

// Where the parts of a line stand, for messages and editors: token i starts at offsets[i] of the
// line and ends at ends[i] (past its last character: the blanks that the split drops inside the
// channel argument lie within), and split + offsets[i] is its text as SplitJobLine leaves it
// (those blanks dropped, cut to 499 characters); a token the line does not reach starts and ends
// at the text's end. All are offsets of the line as written.
struct JobLineTokens {
    int16_t count;
    size_t length;  // the characters split: up to the line's terminator, at most 499
    size_t offsets[4];
    size_t ends[4];
    // Where the text ends: at its first "(" or ";" (a remark) or "#" (the comment), whichever
    // comes first; `length` when it has none.
    size_t cut;
    size_t trailing;        // where text after the fourth token starts, which the split drops
    size_t trailingLength;  // its length up to the end of the text, blanks after it not counted;
                            // 0: there is none
    char split[kJobLineBufferSize];
};

// Splits a copy of the line (as one read holds it: up to its terminator, at most 499 characters)
// as SplitJobLine does; the line itself is only read. Returns the number of tokens.
int16_t LocateJobLineTokens(const char* line, JobLineTokens* out);

// Where character `index` of token `token`'s text (as the split leaves it, index below its
// length) stands in the line that LocateJobLineTokens placed; never past what it split.
size_t TokenCharacterOffset(const char* line, const JobLineTokens& tokens, int16_t token,
                            size_t index);

// Moves the cursor past spaces and tabs; 1 when it then stands on a token, 0 at a line feed or
// the end of the text.
int16_t SkipBlanks(const char** cursor);

// The kind of kCommandWords that the word is (ASCII case ignored): LOAD 1, COPY 2, SELECT 3;
// anything else -1.
CommandKind ClassifyCommand(const char* commandWord);

// The start that every line handler shares: the line split, the command word classified, and for a
// command its program and channel arguments upper-cased in place. JOB_DONE
// when the line names a command (*kind LOAD, COPY or SELECT) or holds no token (*kind kNoCommand);
// JOB_BAD_ARGUMENT for a command word alone; JOB_NOT_A_COMMAND for a word that is not a command.
int16_t ParseJobLine(char* line, JobLine* out, CommandKind* kind);
