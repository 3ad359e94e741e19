#include "views/line_words.h"

#include "joblist.h"
#include "support/result_codes.h"

namespace joblist_tool {

std::string TargetWords(const LineTarget& target) {
    std::string nc = NcNamed(target.nc);
    return target.channel >= 0 ? "channel " + std::to_string(target.channel) + " of " + nc : nc;
}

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
    std::string words = SentKindName(sent.kind) + (" " + sent.program);
    if (sent.channel >= 0)
        words += " in channel " + std::to_string(sent.channel);
    return sent.disk ? words + ", DISK" : words;
}

std::string NothingWritten(const LineRecord& record) {
    std::string why;
    for (LineNote note : record.notes)
        why += (why.empty() ? ": " : "; ") + std::string(LineNoteText(note));
    return "nothing" + why;
}

std::string WhyNone(const LineRecord& record) {
    if (record.result != JOB_DONE)
        return std::string("error: ") + ResultMeaning(record.result) + " (" +
               ResultName(record.result) + ")";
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
    if (record.resolved) {
        std::string targets;
        for (const LineTarget& target : record.targets)
            targets += (targets.empty() ? "" : ", ") + TargetWords(target);
        text += "targets: " + (targets.empty() ? std::string("none") : targets) + "\n\n";
    }
    if (!record.path.empty())
        text += "program: `" + record.path + "`\n\n";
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

}  // namespace joblist_tool
