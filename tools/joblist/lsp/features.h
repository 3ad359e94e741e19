// What the language server answers about one line of a job list: completion, definition, the
// semantic tokens and the quick fixes. The line's tokens are placed by the core's own split
// (job_line.h), so the editor sees the words where the library sees them.
#pragma once

#include <string>
#include <vector>

#include "host/panel.h"
#include "support/json.h"

namespace joblist_tool {

// A token of a line in the editor's terms: its kind, and where it starts and ends in characters.
enum class LineTokenKind { kCommandWord, kProgram, kChannel, kExtra, kComment };
struct PlacedToken {
    LineTokenKind kind;
    size_t start, end;  // characters of the line, end excluded
    std::string text;   // as the core's split leaves it (blanks dropped in the channel argument)
};

// The tokens of a line (in the code page of the panel), in order, the comment last.
std::vector<PlacedToken> PlaceLineTokens(const std::string& line);
// The token at a character, the one that ends there included; null when none.
const PlacedToken* TokenAt(const std::vector<PlacedToken>& tokens, size_t character);

// The names one after the other, `between` them: "NC1, NC2".
std::string Joined(const std::vector<std::string>& parts, const char* between = ", ");

// The channel sets as a language file of the panel gives their texts.
struct LanguageTexts {
    std::string code;  // "en" of chan_en.txt
    std::vector<ChannelSetInfo> sets;
};

// What the editor may need from the panel, read once per panel.
struct PanelTables {
    std::string panelDirectory;
    std::string drive;  // empty without one
    NetworkNames network;
    std::vector<LanguageTexts> languages;  // every language file of the panel, by its code
};

// The completion items at `character` of the line (code page of the panel).
Json CompletionItems(const PanelTables& panel, const std::string& line, size_t character);

// Where the token at `character` is defined: a set, channel or NC name in NetNames.ini, a
// program on the drive. Each as (file, line from 0).
struct DefinitionPlace {
    std::string file;
    size_t line;
};
std::vector<DefinitionPlace> Definitions(const PanelTables& panel, const std::string& line,
                                         size_t character, const std::string& defaultDirectory);

// A program argument resolved by the core's rules, on each tree of the drive that has it: the
// tree ("HD-NC", "NET/NC1") and the file.
struct ProgramCopy {
    std::string tree, file;
};
std::vector<ProgramCopy> ProgramCopies(const PanelTables& panel, const std::string& text,
                                       const std::string& defaultDirectory);

// The semantic token types, in the order of the legend.
const std::vector<std::string>& SemanticTokenTypes();
// The semantic tokens of the text's lines, encoded relative as LSP wants them; `utf8Lines` are
// the same lines as the editor holds them, for the UTF-16 offsets.
std::vector<int> SemanticTokens(const std::vector<std::string>& lines,
                                const std::vector<std::string>& utf8Lines);

}  // namespace joblist_tool
