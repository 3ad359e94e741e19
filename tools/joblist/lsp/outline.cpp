/*
 * Gives the editor two views of a job list, its symbols and its folds, both from the tokens that
 * PlaceLineTokens finds in each line. The symbols also draw on the analysis, when there is one,
 * for the path of a program; the folds need the text alone. Tokens are placed in the Windows-1252
 * form of a line, so each line is converted first, and the places found are turned into UTF-16
 * units of its UTF-8 form for the answer.
 */
#include "lsp/outline.h"

#include "joblist/job_line.h"
#include "lsp/features.h"
#include "lsp/json_rpc.h"
#include "lsp/positions.h"
#include "support/ascii.h"
#include "support/code_page.h"

namespace joblist_tool {
namespace {

// LSP symbol kinds, one a command: LOAD brings a program into the NC (a module), COPY puts a
// file there, SELECT picks the channel it runs in.
constexpr int kSymbolFile = 1;
constexpr int kSymbolModule = 2;
constexpr int kSymbolEvent = 24;

// DocumentSymbols passes over kNotACommand before it asks, so the default stands for the commands
// other than LOAD and COPY.
int SymbolKindOf(CommandKind command) {
    switch (command) {
        case kLoadCommand:
            return kSymbolModule;
        case kCopyCommand:
            return kSymbolFile;
        default:
            return kSymbolEvent;
    }
}

// `start` and `end` count characters, which are bytes of the Windows-1252 line, not bytes of
// `utf8`.
Json LineRange(size_t line, const std::string& utf8, size_t start, size_t end) {
    return RangeOf(line, Utf16Offset(utf8, start), Utf16Offset(utf8, end));
}

// The program of the line as its command lines carry it, when the analysis formed that path.
std::string FormedPath(const DocumentAnalysis* analysed, size_t fileLine) {
    if (analysed == nullptr || !analysed->unwritten.empty())
        return "";
    // One file line may have several records; the first that has a path decides. `fileLine` counts
    // from 1.
    for (const LineRecord& record : analysed->analysis.lines.OfFileLine(fileLine)) {
        if (!record.path.empty())
            return record.path;
    }
    return "";
}

}  // namespace

// The first token alone decides, so a job line with a comment behind it is still a job line. A
// line that starts with something other than a command word also counts as kJob here, though it
// becomes no symbol.
LineShape ShapeOf(const std::string& line) {
    std::vector<PlacedToken> tokens = PlaceLineTokens(line);
    if (tokens.empty())
        return LineShape::kBlank;
    return tokens[0].kind == LineTokenKind::kComment ? LineShape::kComment : LineShape::kJob;
}

Json DocumentSymbols(const Document& document, const DocumentAnalysis* analysed) {
    Json symbols = Json::array();
    std::vector<std::string> utf8Lines = TextLines(document.text);
    for (size_t number = 0; number < utf8Lines.size(); ++number) {
        const std::string& utf8 = utf8Lines[number];
        std::vector<PlacedToken> tokens = PlaceLineTokens(Windows1252FromUtf8(utf8));
        if (tokens.empty() || tokens[0].kind != LineTokenKind::kCommandWord)
            continue;
        CommandKind command = ClassifyCommand(tokens[0].text.c_str());
        if (command == kNotACommand)
            continue;
        std::string name = ToUpperAscii(tokens[0].text);
        // `number` counts from 0, the lines of the analysis from 1.
        std::string program = FormedPath(analysed, number + 1);
        if (program.empty() && tokens.size() > 1 && tokens[1].kind == LineTokenKind::kProgram)
            program = tokens[1].text;
        if (!program.empty())
            name += " " + program;
        symbols.push_back(
            Json{{"name", Utf8FromWindows1252(name)},
                 {"kind", SymbolKindOf(command)},
                 {"range", LineRange(number, utf8, 0, utf8.size())},
                 {"selectionRange", LineRange(number, utf8, tokens[0].start, tokens[0].end)}});
    }
    return symbols;
}

// Each turn takes a run of comments and then the job lines right behind it. With two comments, two
// job lines, a blank and two comments, the first turn has first 0, comments 1 and last 3, a region
// from 0 to 3; the next has first 5 and last 6, a comment fold from 5 to 6.
std::vector<Fold> Folds(const std::vector<std::string>& lines) {
    std::vector<Fold> folds;
    size_t count = lines.size();
    std::vector<LineShape> shapes;
    shapes.reserve(count);
    for (const std::string& line : lines)
        shapes.push_back(ShapeOf(line));
    for (size_t at = 0; at < count;) {
        if (shapes[at] != LineShape::kComment) {
            ++at;
            continue;
        }
        size_t first = at;
        while (at < count && shapes[at] == LineShape::kComment)
            ++at;
        // The last comment line of the run. The run has at least one line, so this is never below
        // `first`.
        size_t comments = at - 1;
        while (at < count && shapes[at] == LineShape::kJob)
            ++at;
        // Equal to `comments` when no job line follows, which tells the two kinds of fold apart.
        size_t last = at - 1;
        if (last > comments)
            folds.push_back(Fold{first, last, "region"});
        else if (comments > first)
            folds.push_back(Fold{first, comments, "comment"});
    }
    return folds;
}

// Each line gives one entry, also when blank, so an index in `lines` is the editor's line number.
Json FoldingRanges(const Document& document) {
    std::vector<std::string> lines;
    for (const std::string& utf8 : TextLines(document.text))
        lines.push_back(Windows1252FromUtf8(utf8));
    Json ranges = Json::array();
    for (const Fold& fold : Folds(lines))
        ranges.push_back(
            Json{{"startLine", fold.first}, {"endLine", fold.last}, {"kind", fold.kind}});
    return ranges;
}

}  // namespace joblist_tool
