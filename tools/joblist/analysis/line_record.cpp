#include "analysis/line_record.h"

#include <algorithm>

namespace joblist_tool {

std::string NcNamed(const std::string& nc) {
    return nc.empty() ? "the NC reached without a machine name" : "NC " + nc;
}

bool LineRecord::Has(LineNote note) const {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

KeptLines::Span KeptLines::Pack(const std::string& text) {
    Span span{chars_.size(), text.size()};
    chars_ += text;
    return span;
}

void KeptLines::Line(const LineRecord& record) {
    if (entries_.size() >= keep_) {
        ++leftOut;
        return;
    }
    const JobPiece& piece = record.piece;
    if (!entries_.empty() && piece.fileLine < entries_.back().fileLine)
        inOrder_ = false;
    Entry entry{record.line,
                piece.fileLine,
                piece.firstColumn,
                piece.loneCr,
                piece.nul,
                record.commandLines,
                record.result,
                record.resolved,
                record.machineSwitch,
                Pack(piece.text),
                Pack(record.path),
                {},
                {},
                {},
                {},
                {}};
    entry.targets = Range{targets_.size(), record.targets.size()};
    for (const LineTarget& target : record.targets)
        targets_.push_back(Target{Pack(target.nc), target.channel});
    entry.questions = Range{questions_.size(), record.questions.size()};
    for (const ServiceQuestion& question : record.questions)
        questions_.push_back(
            Question{Pack(question.service), Pack(question.question), Pack(question.answer)});
    entry.commands = Range{commands_.size(), record.commands.size()};
    for (const std::string& command : record.commands)
        commands_.push_back(Pack(command));
    entry.sent = Range{sent_.size(), record.sent.size()};
    for (const SentCommand& sent : record.sent)
        sent_.push_back(
            Sent{Pack(sent.program), Pack(sent.nc), sent.channel, sent.kind, sent.disk});
    entry.notes = Range{notes_.size(), record.notes.size()};
    notes_.insert(notes_.end(), record.notes.begin(), record.notes.end());
    entries_.push_back(entry);
}

LineRecord KeptLines::At(size_t index) const {
    const Entry& entry = entries_[index];
    LineRecord record;
    record.line = entry.line;
    record.piece.text = Text(entry.text);
    record.piece.fileLine = entry.fileLine;
    record.piece.firstColumn = entry.firstColumn;
    record.piece.loneCr = entry.loneCr;
    record.piece.nul = entry.nul;
    record.result = entry.result;
    record.resolved = entry.resolved;
    record.machineSwitch = entry.machineSwitch;
    for (size_t i = 0; i < entry.targets.count; ++i) {
        const Target& target = targets_[entry.targets.first + i];
        record.targets.push_back(LineTarget{Text(target.nc), target.channel});
    }
    record.path = Text(entry.path);
    for (size_t i = 0; i < entry.questions.count; ++i) {
        const Question& question = questions_[entry.questions.first + i];
        record.questions.push_back(ServiceQuestion{Text(question.service), Text(question.question),
                                                   Text(question.answer)});
    }
    record.commandLines = entry.commandLines;
    for (size_t i = 0; i < entry.commands.count; ++i)
        record.commands.push_back(Text(commands_[entry.commands.first + i]));
    for (size_t i = 0; i < entry.sent.count; ++i) {
        const Sent& sent = sent_[entry.sent.first + i];
        record.sent.push_back(
            SentCommand{sent.kind, Text(sent.program), Text(sent.nc), sent.channel, sent.disk});
    }
    record.notes.assign(notes_.begin() + long(entry.notes.first),
                        notes_.begin() + long(entry.notes.first + entry.notes.count));
    return record;
}

std::vector<LineRecord> KeptLines::All() const {
    std::vector<LineRecord> records;
    records.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        records.push_back(At(i));
    return records;
}

std::vector<LineRecord> KeptLines::OfFileLine(size_t fileLine) const {
    std::vector<LineRecord> records;
    size_t first = 0;
    if (inOrder_) {
        first = size_t(std::lower_bound(entries_.begin(), entries_.end(), fileLine,
                                        [](const Entry& entry, size_t wanted) {
                                            return entry.fileLine < wanted;
                                        }) -
                       entries_.begin());
    }
    for (size_t i = first; i < entries_.size(); ++i) {
        if (entries_[i].fileLine == fileLine)
            records.push_back(At(i));
        else if (inOrder_)
            break;
    }
    return records;
}

}  // namespace joblist_tool
