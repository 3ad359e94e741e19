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

void KeptLines::Reserve(size_t records, size_t textBytes) {
    records = std::min(records, keep_);
    entries_.reserve(records);
    chars_.reserve(textBytes);
    // Most lines write one command line to one target.
    targets_.reserve(records);
    commands_.reserve(records);
    sent_.reserve(records);
}

void KeptLines::Line(const LineRecord& record) {
    if (entries_.size() >= keep_) {
        ++leftOut;
        return;
    }
    const JobPiece& piece = record.piece;
    if (!entries_.empty() && piece.fileLine < entries_.back().fileLine)
        inOrder_ = false;
    Span text = Pack(piece.text);
    chars_ += record.path;
    entries_.push_back(Entry{record.line, piece.fileLine, piece.firstColumn, piece.loneCr,
                             piece.nul, record.commandLines, text, record.path.size(),
                             targets_.size(), questions_.size(), commands_.size(), sent_.size(),
                             notes_.size(), record.result, record.resolved, record.machineSwitch});
    for (const LineTarget& target : record.targets)
        targets_.push_back(Target{Pack(target.nc), target.channel});
    for (const ServiceQuestion& question : record.questions)
        questions_.push_back(
            Question{Pack(question.service), Pack(question.question), Pack(question.answer)});
    for (const std::string& command : record.commands)
        commands_.push_back(Pack(command));
    for (const SentCommand& sent : record.sent)
        sent_.push_back(
            Sent{Pack(sent.program), Pack(sent.nc), sent.channel, sent.kind, sent.disk});
    notes_.insert(notes_.end(), record.notes.begin(), record.notes.end());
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
    Range targets = Items(index, &Entry::targets, targets_.size());
    for (size_t i = targets.first; i < targets.end; ++i)
        record.targets.push_back(LineTarget{Text(targets_[i].nc), targets_[i].channel});
    record.path = Text(Span{entry.text.at + entry.text.length, entry.pathLength});
    Range questions = Items(index, &Entry::questions, questions_.size());
    for (size_t i = questions.first; i < questions.end; ++i) {
        const Question& question = questions_[i];
        record.questions.push_back(ServiceQuestion{Text(question.service), Text(question.question),
                                                   Text(question.answer)});
    }
    record.commandLines = entry.commandLines;
    Range commands = Items(index, &Entry::commands, commands_.size());
    for (size_t i = commands.first; i < commands.end; ++i)
        record.commands.push_back(Text(commands_[i]));
    Range sentLines = Items(index, &Entry::sent, sent_.size());
    for (size_t i = sentLines.first; i < sentLines.end; ++i) {
        const Sent& sent = sent_[i];
        record.sent.push_back(
            SentCommand{sent.kind, Text(sent.program), Text(sent.nc), sent.channel, sent.disk});
    }
    Range notes = Items(index, &Entry::notes, notes_.size());
    record.notes.assign(notes_.begin() + long(notes.first), notes_.begin() + long(notes.end));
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
