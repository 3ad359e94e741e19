// A job line's tokens and its channel argument as the core's own split and view give them.
#pragma once

#include <string>
#include <vector>

#include "joblist/command_targets.h"
#include "joblist/job_line.h"

namespace joblist_tool {

// A token of a line as the core's split gives it: where it starts and ends in the piece and what
// the library makes of it (blanks dropped inside the channel argument).
struct LineToken {
    size_t offset;
    size_t end;
    std::string text;
};

// The tokens of a piece (command word, program, channel and extra argument), as far as it has
// them.
std::vector<LineToken> LineTokens(const std::string& pieceText);

// Where the token (not a comment) that holds the character at `offset` of the piece ends; `offset`
// itself where none does.
size_t TokenEnd(const std::string& pieceText, size_t offset);

// The core's view of a channel argument as written (any case) on a line of that command: its form
// and the name it looks up, by the rules of the line's command (see ExplainLineChannel), against
// the channel table and connections given (none: no table, no connected NC).
ChannelArgumentView LineChannelView(CommandKind kind, const std::string& argument,
                                    const ChannelTable* table = nullptr,
                                    const ConnectionList* connections = nullptr,
                                    bool machineSwitch = false);

}  // namespace joblist_tool
