/*
 * Puts a line's record into words at several lengths, from a few words to a block of Markdown. The
 * functions look at the result first, because an error explains a line before anything else does,
 * and then at what was written and at the notes. The small wordings for a target, a command line
 * and a line without output are shared by the longer ones, and no state is kept between calls.
 */
#include "views/line_words.h"

#include <algorithm>

#include "joblist.h"
#include "support/result_codes.h"

namespace joblist_tool {

// Only a negative channel is left out of the words; zero is named like any other.
std::string TargetWords(const LineTarget& target) {
    std::string nc = NcNamed(target.nc);
    return target.channel >= 0 ? "channel " + std::to_string(target.channel) + " of " + nc : nc;
}

// The switch has no default, so a compiler can warn when a kind is added without a case. kSelect
// leaves by the return at the end, which also gives a word for a value outside the enumeration.
const char* SentKindName(CommandLineKind kind) {
    switch (kind) {
        case CommandLineKind::kLoad:
            return "load";
        case CommandLineKind::kCopy:
            return "copy";
        case CommandLineKind::kUnload:
            return "unload";
        case CommandLineKind::kSelect:
            break;
    }
    return "select";
}

std::string SentWords(const SentCommand& sent) {
    // The parentheses make a std::string first; without them two plain C strings would be added,
    // which does not compile.
    std::string words = SentKindName(sent.kind) + (" " + sent.program);
    if (sent.channel >= 0)
        words += " in channel " + std::to_string(sent.channel);
    return sent.disk ? words + ", DISK" : words;
}

std::string NothingWritten(const LineRecord& record) {
    std::string why;
    // An empty `why` marks the first note, which gets the colon; later ones get a semicolon. Notes
    // A and B give "nothing: A; B", and no notes give "nothing" alone.
    for (LineNote note : record.notes)
        why += (why.empty() ? ": " : "; ") + std::string(LineNoteText(note));
    return "nothing" + why;
}

std::string WhyNone(const LineRecord& record) {
    if (record.result != JOB_DONE)
        return std::string("error: ") + ResultMeaning(record.result) + " (" +
               ResultName(record.result) + ")";
    // Both must be empty. A line with a path but no notes did name a program, so it gets the plain
    // "nothing" instead.
    if (record.notes.empty() && record.path.empty())
        return "(no command)";
    return NothingWritten(record);
}

std::string LineInWords(const LineRecord& record) {
    std::string text = "**line " + std::to_string(record.piece.fileLine);
    if (record.line != static_cast<long long>(record.piece.fileLine))
        text += "** (the library's line " + std::to_string(record.line) + ")";
    else
        text += "**";
    text += ": " + std::string(ResultName(record.result)) + "\n\n";
    if (record.result != JOB_DONE)
        text += std::string(ResultMeaning(record.result)) + "\n\n";
    // An unresolved line gets no targets entry at all, while a resolved one without targets says
    // "none".
    if (record.resolved) {
        std::string targets;
        for (const LineTarget& target : record.targets)
            targets += (targets.empty() ? "" : ", ") + TargetWords(target);
        text += "targets: " + (targets.empty() ? std::string("none") : targets) + "\n\n";
    }
    if (!record.path.empty())
        text += "program: `" + record.path + "`\n\n";
    // Commands are shown even when the result is an error. An error without commands gets no
    // "writes" entry, since the meaning of its result is already given above.
    if (!record.commands.empty()) {
        text += "writes:\n\n```\n";
        for (const std::string& command : record.commands)
            text += command + "\n";
        text += "```\n";
        for (LineNote note : record.notes)
            text += std::string("\nnote: ") + LineNoteText(note) + "\n";
    } else if (record.result == JOB_DONE) {
        text += "writes " + NothingWritten(record) + "\n";
    }
    return text;
}

namespace {

// Why a note leaves the line out, in the fewest words; null for a note that leaves nothing out.
const char* LeftOutBecause(LineNote note) {
    // Notes without a case here yield null and are passed over by LineInBrief. A new note that
    // leaves a line out needs its own case, or the brief would not give it as the reason.
    switch (note) {
        case LineNote::kSelectOutsideSelectMode:
            return "not a select run";
        case LineNote::kProgramNotFound:
            return "not on the drive";
        case LineNote::kChannelNotAssigned:
            return "channel not assigned";
        case LineNote::kNoNcVariableService:
            return "no NC variable service";
        case LineNote::kNoFileService:
            return "no drive to list the wildcard";
        case LineNote::kListingNotRequested:
            return "no listing asked";
        case LineNote::kNothingListed:
            return "nothing listed";
        case LineNote::kOtherWorkpiece:
            return "another workpiece";
        case LineNote::kNotScanned:
            return "not scanned";
        default:
            return nullptr;
    }
}

}  // namespace

LineBrief LineInBrief(const LineRecord& record) {
    if (record.result != JOB_DONE)
        return LineBrief{false, std::string("error: ") + ResultName(record.result)};
    // Goes by the count of command lines and not by the list of commands that LineInWords prints.
    if (record.commandLines > 0) {
        std::string targets;
        for (const LineTarget& target : record.targets) {
            std::string nc = target.nc.empty() ? "the NC" : target.nc;
            if (target.channel >= 0)
                nc += " channel " + std::to_string(target.channel);
            targets += (targets.empty() ? "" : ", ") + nc;
        }
        if (targets.empty())
            targets = "the NC";
        // One command line for each target is the normal case and gets no count. Two targets with
        // 2 lines give "NC1, NC2", with 6 lines "NC1, NC2 (6 lines)". The minimum of 1 keeps a
        // single line without targets at "the NC", where comparing with 0 would add "(1 lines)".
        if (record.commandLines > std::max<size_t>(record.targets.size(), 1))
            targets += " (" + std::to_string(record.commandLines) + " lines)";
        return LineBrief{true, targets};
    }
    std::string why;
    for (LineNote note : record.notes) {
        if (const char* because = LeftOutBecause(note))
            why += (why.empty() ? "" : "; ") + std::string(because);
    }
    if (!why.empty())
        return LineBrief{false, "left out: " + why};
    // An empty path gives empty words, so a comment or blank line shows nothing in the editor.
    // Notes that leave nothing out do not change this, unlike in WhyNone, where any note rules out
    // "(no command)".
    return LineBrief{false, record.path.empty() ? "" : "writes nothing"};
}

std::string CommandMeaning(CommandKind command) {
    switch (command) {
        case kLoadCommand:
            return "LOAD: the host loads the program into each NC the channel argument names "
                   "(an unload run unloads it there)";
        case kCopyCommand:
            return "COPY: the host copies the program to each NC the channel argument names";
        case kSelectCommand:
            return "SELECT: the host selects the program in the one channel the argument names "
                   "(in a run whose mode is select)";
        // Takes each kind without a case above, so a command word added later would be described
        // as stopping the job list until it gets its own case.
        default:
            return "not a command word: the library stops the job list here";
    }
}

}  // namespace joblist_tool
