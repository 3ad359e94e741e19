#include "analysis/line_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace joblist_tool {

std::string NcNamed(const std::string& nc) {
    return nc.empty() ? "the NC reached without a machine name" : "NC " + nc;
}

bool LineRecord::Has(LineNote note) const {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

namespace {

// A place in a text, or none (npos) or unknown (JobPiece::kUnknown): shifted by two, so that the
// two marks take a byte each where sizes are of 64 bits.
constexpr uint64_t kPlaceShift = 2;

// Reads a record back in the order KeptLines::Line wrote it.
class RecordReader {
  public:
    explicit RecordReader(const char* at) : at_(reinterpret_cast<const unsigned char*>(at)) {}

    uint64_t Number() {
        uint64_t number = 0;
        for (unsigned shift = 0;; shift += 7) {
            unsigned char byte = *at_++;
            number |= uint64_t(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return number;
        }
    }
    long long Signed() {
        uint64_t folded = Number();
        return (folded & 1) != 0 ? -static_cast<long long>(folded >> 1) - 1
                                 : static_cast<long long>(folded >> 1);
    }
    size_t Size() { return size_t(Number()); }
    size_t Place() { return size_t(Number() - kPlaceShift); }
    std::string Text() {
        size_t length = Size();
        std::string text(reinterpret_cast<const char*>(at_), length);
        at_ += length;
        return text;
    }

  private:
    const unsigned char* at_;
};

// Writes a record into room made for it: seven bits of a number a byte, the lowest first, a set
// high bit saying another byte follows; a signed one with its sign in the lowest bit, so that a
// small number of either sign takes a byte; a text after its length.
class RecordWriter {
  public:
    // The most bytes a number takes: every number is written in 64 bits, a line's count as wide
    // where sizes are of 32.
    static constexpr size_t kNumberBytes = (64 + 6) / 7;

    explicit RecordWriter(char* at) : at_(at) {}
    char* At() const { return at_; }

    void Number(uint64_t number) {
        for (; number >= 0x80; number >>= 7)
            *at_++ = static_cast<char>((number & 0x7f) | 0x80);
        *at_++ = static_cast<char>(number);
    }
    void Signed(long long number) {
        Number(number < 0 ? (uint64_t(-(number + 1)) << 1) | 1 : uint64_t(number) << 1);
    }
    void Text(const std::string& text) {
        Number(text.size());
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }

  private:
    char* at_;
};

// Room made for records at a time.
constexpr size_t kRoomStep = 64 * 1024;

// The most bytes a text takes.
size_t TextBound(const std::string& text) {
    return RecordWriter::kNumberBytes + text.size();
}

}  // namespace

void KeptLines::Reserve(size_t records, size_t bytes) {
    entries_.reserve(std::min(records, keep_));
    bytes_.reserve(bytes);
}

void KeptLines::Line(const LineRecord& record) {
    if (entries_.size() >= keep_) {
        ++leftOut;
        return;
    }
    const JobPiece& piece = record.piece;
    if (!entries_.empty() && piece.fileLine < entries_.back().fileLine)
        inOrder_ = false;
    // The room it can take at most, given back past what it took.
    constexpr size_t kNumber = RecordWriter::kNumberBytes;
    size_t bound = 12 * kNumber + TextBound(piece.text) + TextBound(record.path);
    for (const LineTarget& target : record.targets)
        bound += TextBound(target.nc) + kNumber;
    for (const ServiceQuestion& question : record.questions)
        bound +=
            TextBound(question.service) + TextBound(question.question) + TextBound(question.answer);
    for (const std::string& command : record.commands)
        bound += TextBound(command);
    for (const SentCommand& sent : record.sent)
        bound += TextBound(sent.program) + TextBound(sent.nc) + 3 * kNumber;
    bound += record.notes.size() * kNumber;
    // The room is made a step at a time rather than for each record: making it writes zeros.
    size_t start = used_;
    if (start + bound > bytes_.size())
        bytes_.resize(std::max(start + bound, bytes_.size() + kRoomStep));
    RecordWriter out(&bytes_[start]);
    out.Signed(record.line);
    out.Number(piece.firstColumn);
    out.Number(uint64_t(piece.loneCr) + kPlaceShift);
    out.Number(uint64_t(piece.nul) + kPlaceShift);
    out.Signed(record.result);
    out.Number((record.resolved ? 1u : 0u) | (record.machineSwitch ? 2u : 0u));
    out.Text(piece.text);
    out.Text(record.path);
    out.Number(record.commandLines);
    out.Number(record.targets.size());
    for (const LineTarget& target : record.targets) {
        out.Text(target.nc);
        out.Signed(target.channel);
    }
    out.Number(record.questions.size());
    for (const ServiceQuestion& question : record.questions) {
        out.Text(question.service);
        out.Text(question.question);
        out.Text(question.answer);
    }
    out.Number(record.commands.size());
    for (const std::string& command : record.commands)
        out.Text(command);
    out.Number(record.sent.size());
    for (const SentCommand& sent : record.sent) {
        out.Number(size_t(sent.kind));
        out.Text(sent.program);
        out.Text(sent.nc);
        out.Signed(sent.channel);
        out.Number(sent.disk ? 1 : 0);
    }
    out.Number(record.notes.size());
    for (LineNote note : record.notes)
        out.Number(size_t(note));
    used_ = size_t(out.At() - bytes_.data());
    entries_.push_back(Entry{start, piece.fileLine});
}

LineRecord KeptLines::At(size_t index) const {
    const Entry& entry = entries_[index];
    RecordReader in(bytes_.data() + entry.at);
    LineRecord record;
    record.line = in.Signed();
    record.piece.fileLine = entry.fileLine;
    record.piece.firstColumn = in.Size();
    record.piece.loneCr = in.Place();
    record.piece.nul = in.Place();
    record.result = int(in.Signed());
    size_t flags = in.Size();
    record.resolved = (flags & 1) != 0;
    record.machineSwitch = (flags & 2) != 0;
    record.piece.text = in.Text();
    record.path = in.Text();
    record.commandLines = in.Size();
    record.targets.resize(in.Size());
    for (LineTarget& target : record.targets) {
        target.nc = in.Text();
        target.channel = long(in.Signed());
    }
    record.questions.resize(in.Size());
    for (ServiceQuestion& question : record.questions) {
        question.service = in.Text();
        question.question = in.Text();
        question.answer = in.Text();
    }
    record.commands.resize(in.Size());
    for (std::string& command : record.commands)
        command = in.Text();
    record.sent.resize(in.Size());
    for (SentCommand& sent : record.sent) {
        sent.kind = static_cast<CommandLineKind>(in.Number());
        sent.program = in.Text();
        sent.nc = in.Text();
        sent.channel = long(in.Signed());
        sent.disk = in.Number() != 0;
    }
    record.notes.resize(in.Size());
    for (LineNote& note : record.notes)
        note = static_cast<LineNote>(in.Number());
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
