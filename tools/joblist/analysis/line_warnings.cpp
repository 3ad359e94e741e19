/*
 * Turns the notes the core left on a line's record into diagnostics, each placed at the token it
 * concerns. A table pairs a note with its warning and token. Line hands the record on first,
 * passes over failed lines and lines without notes, and once the limit is reached only adds to the
 * count of those left out. Below the limit it splits the text again for the columns, chooses the
 * message's arguments by warning and lets Add build the diagnostic. The diagnostics and that count
 * are the caller's, held by reference, so they must outlive the object.
 */
#include "analysis/line_warnings.h"

#include "analysis/line_tokens.h"
#include "analysis/warning_table.h"
#include "joblist.h"
#include "joblist/job_line.h"
#include "joblist/program_path.h"

namespace joblist_tool {
namespace {

// Indexes into the split's tokens, where 0 is the command word.
constexpr size_t kProgramToken = 1, kChannelToken = 2, kExtraToken = 3;

// "\MPF.DIR" and "PART1.MPF" of "\MPF.DIR\PART1.MPF".
std::pair<std::string, std::string> DirectoryAndName(const std::string& path) {
    size_t slash = path.rfind('\\');
    // A path without a backslash is all name; so is the empty path of a record for which none
    // formed, which gives two empty texts.
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// The first character of the name that someone may take for a wildcard, which the library reads
// as a character like any other.
char LiteralLookalike(const std::string& name) {
    // Only the first one is named: "A[1]?.MPF" gives '['.
    size_t at = name.find_first_of("?[]");
    return at == std::string::npos ? '\0' : name[at];
}

// The warning a note of the core gives, at which token; kNone for notes that are no warning
// (a SELECT line left out by the run's mode, the scan's own choices).
constexpr size_t kNone = size_t(-1);
struct NoteWarning {
    LineNote note;
    Warning warning;
    size_t token;
};
// A note that is not listed here gives no warning, so a new note of the core that should warn
// needs its row.
constexpr NoteWarning kNoteWarnings[] = {
    {LineNote::kProgramNotFound, Warning::kMissingProgram, kProgramToken},
    {LineNote::kChannelNotAssigned, Warning::kChannelNotAssigned, kChannelToken},
    {LineNote::kNoNcVariableService, Warning::kNoNcVariableService, kChannelToken},
    {LineNote::kNoFileService, Warning::kNoFileService, kProgramToken},
    {LineNote::kListingNotRequested, Warning::kListingNotRequested, kProgramToken},
    {LineNote::kNothingListed, Warning::kNothingListed, kProgramToken},
    {LineNote::kExtraArgumentIgnored, Warning::kFourthTokenIgnored, kExtraToken},
    {LineNote::kExtraArgumentNotDisk, Warning::kFourthTokenNotDisk, kExtraToken},
    {LineNote::kTextAfterTokens, Warning::kTextAfterTokens, kNone},
    {LineNote::kChannelArgumentNotRead, Warning::kChannelNotRead, kChannelToken},
};

const NoteWarning* WarningOf(LineNote note) {
    for (const NoteWarning& entry : kNoteWarnings) {
        if (entry.note == note)
            return &entry;
    }
    return nullptr;
}

}  // namespace

void LineWarnings::Line(const LineRecord& record) {
    // Handed on before any of the returns below, so that the next sink gets each record, faulty
    // lines and those past the limit included.
    if (next_ != nullptr)
        next_->Line(record);
    // A faulty line is an error of its own; most lines leave nothing out.
    if (record.result != JOB_DONE || record.notes.empty())
        return;
    size_t due = 0;
    for (LineNote note : record.notes)
        due += WarningOf(note) != nullptr && Reported(WarningOf(note)->warning) ? 1 : 0;
    if (kept_ >= limit_) {  // only counted: no need to place them
        leftOut_ += due;
        return;
    }
    // The record keeps no token places, so the piece is split once more, and only for lines that
    // may yield a warning.
    JobLineTokens tokens;
    LocateJobLineTokens(record.piece.text.c_str(), &tokens);
    auto [directory, name] = DirectoryAndName(record.path);
    // The messages name the first target alone. There is none when the run keeps no command texts
    // and the targets came through NcTargets; the arguments then fall back to channel 0 and the NC
    // without a name.
    const LineTarget* target = record.targets.empty() ? nullptr : &record.targets[0];
    for (LineNote note : record.notes) {
        const NoteWarning* entry = WarningOf(note);
        if (entry == nullptr || !Reported(entry->warning))
            continue;
        // A token the line does not have falls back to the start of the piece: with two tokens,
        // the program (1) is placed at its own offset and the channel (2) at 0.
        size_t offset = entry->token == kNone                  ? tokens.trailing
                        : tokens.count > int16_t(entry->token) ? tokens.offsets[entry->token]
                                                               : 0;
        std::vector<std::string> arguments;
        std::vector<std::string> notes;
        switch (entry->warning) {
            case Warning::kMissingProgram:
                arguments = {name, directory};
                if (char literal = LiteralLookalike(name)) {
                    notes.push_back(WarningMessage(
                        Warning::kLiteralCharacter,
                        {std::string(1, kWildcardCharacter), std::string(1, literal)}));
                }
                break;
            case Warning::kChannelNotAssigned:
                arguments = {std::to_string(target != nullptr ? target->channel : 0),
                             NcNamed(target != nullptr ? target->nc : "")};
                break;
            case Warning::kNoNcVariableService:
                arguments = {NcNamed(target != nullptr ? target->nc : "")};
                break;
            case Warning::kNothingListed:
                if (record.commandLines != 0)
                    continue;  // an UNLOAD line's other targets listed something
                arguments = {record.path};
                break;
            case Warning::kFourthTokenIgnored:
            case Warning::kFourthTokenNotDisk:
                arguments = {tokens.split + tokens.offsets[kExtraToken], LineNoteText(note)};
                break;
            case Warning::kTextAfterTokens:
                arguments = {record.piece.text.substr(tokens.trailing, tokens.trailingLength),
                             LineNoteText(note)};
                break;
            default:
                arguments = {LineNoteText(note)};
                break;
        }
        Add(record, offset, entry->warning, arguments, std::move(notes));
    }
}

bool LineWarnings::Reported(Warning warning) const {
    // The filter goes by the warning's code; without a filter each warning is reported.
    return filter_ == nullptr || filter_->Keeps(KindOf(warning).code);
}

void LineWarnings::Add(const LineRecord& record, size_t offset, Warning warning,
                       const std::vector<std::string>& arguments, std::vector<std::string> notes) {
    // Tested again here because one record can give several warnings: with one place left and two
    // due, the first is kept and the second counted.
    if (kept_ >= limit_) {
        ++leftOut_;
        return;
    }
    ++kept_;
    size_t line = record.piece.fileLine != 0 ? record.piece.fileLine : size_t(record.line);
    JobDiagnostic diagnostic =
        WarningAt(warning, file_, line, record.piece.firstColumn + offset, arguments);
    // Offsets count from 0 and columns from 1: in a piece that starts at column 1, a token from 5
    // to 9 gets column 6 and end column 10, just past it. Where no token holds the offset, the end
    // equals the start.
    diagnostic.endColumn = record.piece.firstColumn + TokenEnd(record.piece.text, offset);
    diagnostic.notes = std::move(notes);
    diagnostic.source = record.piece.text;
    diagnostic.sourceColumn = record.piece.firstColumn;
    diagnostics_.push_back(std::move(diagnostic));
}

}  // namespace joblist_tool
