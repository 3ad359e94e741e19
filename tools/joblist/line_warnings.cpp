/*
 * Turns the record of a line that ended in JOB_DONE into diagnostics on what the library left out,
 * could not find or did not read. Line hands the record to the next sink, locates the tokens in
 * the piece's text to get columns, then tests the record's notes one after another, so one line
 * can yield several diagnostics. They all go through Add, which works out the place in the file
 * and, past a limit, only counts.
 */
#include "line_warnings.h"

#include <algorithm>

#include "joblist.h"
#include "joblist/job_line.h"
#include "joblist/program_path.h"

namespace joblist_tool {
namespace {

// Indexes into the token offsets, counting from 0, so the program is the second token of the line
// and 3 is the last that the library reads.
constexpr size_t kProgramToken = 1, kChannelToken = 2, kExtraToken = 3;

std::string NcNamed(const std::string& nc) {
    return nc.empty() ? "the NC reached without a machine name" : "NC " + nc;
}

// "\MPF.DIR" and "PART1.MPF" of "\MPF.DIR\PART1.MPF".
std::pair<std::string, std::string> DirectoryAndName(const std::string& path) {
    size_t slash = path.rfind('\\');
    // Without a backslash the whole text is the name and the directory stays empty.
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// The first character of the name that someone may take for a wildcard, which the library reads
// as a character like any other.
char LiteralLookalike(const std::string& name) {
    // Only the first such character is reported: "A[1]?.MPF" gives '['. NUL stands for none, so
    // the caller can test the result as a condition.
    size_t at = name.find_first_of("?[]");
    return at == std::string::npos ? '\0' : name[at];
}

}  // namespace

void LineWarnings::Add(const LineRecord& record, size_t offset, Severity severity, const char* code,
                       std::string message, std::vector<std::string> notes) {
    // Notes and warnings share this limit. What comes after it is counted in leftOut_ but not
    // stored.
    if (kept_ >= kKeptWarnings) {
        ++leftOut_;
        return;
    }
    ++kept_;
    // A piece that could not be matched to the file has fileLine 0; the library's own line count
    // takes its place. Offsets count from 0 and firstColumn from 1, so offset 5 in a piece
    // starting at column 500 gives column 505.
    size_t line = record.piece.fileLine != 0 ? record.piece.fileLine : size_t(record.line);
    diagnostics_.push_back(JobDiagnostic{file_, line, record.piece.firstColumn + offset, severity,
                                         std::move(message), code, std::move(notes)});
}

void LineWarnings::Line(const LineRecord& record) {
    // Comes before the early return, so that the next sink also gets the faulty lines.
    if (next_ != nullptr)
        next_->Line(record);
    if (record.result != JOB_DONE)
        return;  // a faulty line is an error of its own; the end of the run holds no line
    JobLineTokens tokens;
    LocateJobLineTokens(record.piece.text.c_str(), &tokens);
    // A token the line does not have gives offset 0, which puts the diagnostic at the start of the
    // piece: with two tokens, at(2) is 0.
    auto at = [&](size_t token) {
        return tokens.count > int16_t(token) ? tokens.offsets[token] : 0;
    };
    auto [directory, name] = DirectoryAndName(record.path);
    // Targets may be empty, so the channel warnings below test the pointer before they name an NC.
    const LineTarget* target = record.targets.empty() ? nullptr : &record.targets[0];

    if (record.Has(LineNote::kProgramNotFound)) {
        std::vector<std::string> notes;
        if (char literal = LiteralLookalike(name)) {
            notes.push_back(std::string("only '") + kWildcardCharacter + "' is a wildcard; '" +
                            literal + "' is a character of the name");
        }
        Add(record, at(kProgramToken), Severity::kWarning, "missing-program",
            "program " + name + " is not in " + directory +
                " on the drive; the library leaves the line out",
            notes);
    }
    if (record.Has(LineNote::kChannelNotAssigned) && target != nullptr) {
        Add(record, at(kChannelToken), Severity::kWarning, "channel-not-assigned",
            "channel " + std::to_string(target->channel) + " of " + NcNamed(target->nc) +
                " is not assigned; the library leaves the SELECT line out");
    }
    if (record.Has(LineNote::kNoNcVariableService) && target != nullptr) {
        Add(record, at(kChannelToken), Severity::kWarning, "channel-not-assigned",
            "no NC variable service for " + NcNamed(target->nc) +
                "; the library leaves the SELECT line out");
    }
    if (record.Has(LineNote::kNoFileService)) {
        Add(record, at(kProgramToken), Severity::kWarning, "no-file-service",
            "no program drive (--drive) lists the wildcard; the line writes nothing");
    }
    if (record.Has(LineNote::kListingNotRequested)) {
        Add(record, at(kProgramToken), Severity::kWarning, "nothing-listed",
            LineNoteText(LineNote::kListingNotRequested));
    }
    // The two excluded notes have warnings of their own above; without this test such a line would
    // be reported twice.
    bool listed = HoldsWildcard(record.path.c_str()) && !record.Has(LineNote::kNoFileService) &&
                  !record.Has(LineNote::kListingNotRequested);
    if (listed && record.commands.empty() && !record.Has(LineNote::kSelectOutsideSelectMode)) {
        Add(record, at(kProgramToken), Severity::kWarning, "nothing-listed",
            "no program on the drive matches " + record.path + "; the line writes nothing");
    }
    if (record.Has(LineNote::kExtraArgumentIgnored)) {
        Add(record, at(kExtraToken), Severity::kWarning, "ignored-argument",
            "'" + std::string(tokens.split + tokens.offsets[kExtraToken]) +
                "': " + LineNoteText(LineNote::kExtraArgumentIgnored));
    }
    // This offset already counts from the start of the piece's text, so it goes to Add without
    // at().
    if (tokens.trailingLength != 0) {
        std::string rest = record.piece.text.substr(tokens.trailing, tokens.trailingLength);
        Add(record, tokens.trailing, Severity::kWarning, "ignored-argument",
            "'" + rest + "': the library reads no more than four tokens and leaves this out");
    }
    // Severity is kNote here, unlike the warnings above.
    if (record.Has(LineNote::kChannelArgumentNotRead)) {
        Add(record, at(kChannelToken), Severity::kNote, "channel-not-read",
            LineNoteText(LineNote::kChannelArgumentNotRead));
    }
}

}  // namespace joblist_tool
