#include "views/line_words.h"

#include "joblist.h"
#include "support/result_codes.h"

namespace joblist_tool {

std::string WhyNone(const LineRecord& record) {
    if (record.result != JOB_DONE)
        return std::string("error: ") + ResultMeaning(record.result) + " (" +
               ResultName(record.result) + ")";
    std::string why;
    for (LineNote note : record.notes)
        why += (why.empty() ? "" : "; ") + std::string(LineNoteText(note));
    if (!why.empty())
        return "nothing: " + why;
    return record.path.empty() ? "(no command)" : "nothing";
}

std::string TargetText(const LineTarget& target) {
    std::string text = target.nc.empty() ? "the NC without a name" : target.nc;
    if (target.channel >= 0)
        text += ", channel " + std::to_string(target.channel);
    return text;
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
        for (const LineTarget& target : record.targets) {
            std::string nc = target.nc.empty() ? "the NC without a name" : "NC " + target.nc;
            targets +=
                (targets.empty() ? "" : ", ") +
                (target.channel >= 0 ? "channel " + std::to_string(target.channel) + " of " + nc
                                     : nc);
        }
        text += "targets: " + (targets.empty() ? std::string("none") : targets) + "\n\n";
    }
    if (!record.path.empty())
        text += "program: `" + record.path + "`\n\n";
    if (!record.commands.empty()) {
        text += "writes:\n\n```\n";
        for (const std::string& command : record.commands)
            text += command + "\n";
        text += "```\n";
    } else if (record.result == JOB_DONE) {
        text += "writes nothing";
        std::string why;
        for (LineNote note : record.notes)
            why += (why.empty() ? ": " : "; ") + std::string(LineNoteText(note));
        text += why + "\n";
    }
    for (LineNote note : record.notes) {
        if (!record.commands.empty())
            text += std::string("\nnote: ") + LineNoteText(note) + "\n";
    }
    return text;
}

}  // namespace joblist_tool
