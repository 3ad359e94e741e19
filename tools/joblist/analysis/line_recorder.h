// The observer that makes the records of a run of the core: a line is opened by its read and
// handed to the sink with its result, and what the services are asked in between belongs to it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/line_record.h"
#include "common/field_sizes.h"
#include "host/recording_services.h"
#include "settings/settings.h"

namespace joblist_tool {

class LineRecorder final : public JobObserver, public ServiceListener {
  public:
    // `first`: where the first line read stands in the job list; for check's copy of the rest
    // (its first `blanked` lines read empty), where line blanked + 1 stands.
    LineRecorder(bool commandTexts, LineSink& sink, long long blanked = 0, LinePlace first = {})
        : sink_(sink), commandTexts_(commandTexts), blanked_(blanked), next_(first) {
        wantsCommandTexts = commandTexts;
    }

    long long Lines() const { return count_; }
    // Where a line after the last one read would stand.
    LinePlace Next() const { return next_; }

    // The record is emptied, not made anew: its strings and lists keep their room from line to
    // line, so that a long job list costs no allocation per line. The piece is the library's own
    // read, and its place follows from the reads before it: a read that ends with its line feed
    // ends a line of the file.
    void LineRead(int16_t, const char* line, size_t length) override {
        record_.line = ++count_;
        record_.result = 0;
        record_.resolved = record_.machineSwitch = false;
        record_.targets.clear();
        record_.path.clear();
        Recycle(record_.questions, spareQuestions_);
        record_.commandLines = 0;
        Recycle(record_.commands, spareCommands_);
        Recycle(record_.sent, spareSent_);
        record_.notes.clear();
        JobPiece& piece = record_.piece;
        piece.text.assign(line, length);
        bool placed = record_.line > blanked_;
        piece.fileLine = placed ? next_.fileLine : 0;
        piece.firstColumn = placed ? next_.column : 1;
        // The read drops the CR of a CR LF, so a CR left in it stands alone.
        const void* cr = std::memchr(line, '\r', length);
        piece.loneCr =
            cr != nullptr ? size_t(static_cast<const char*>(cr) - line) : std::string::npos;
        const void* nul = std::memchr(line, '\0', length);
        piece.nul =
            nul != nullptr ? size_t(static_cast<const char*>(nul) - line) : std::string::npos;
        if (placed && length > 0 && line[length - 1] == '\n') {
            ++next_.fileLine;
            next_.column = 1;
        } else if (placed) {
            next_.column += length;
        }
        open_ = true;
    }
    void NcTargets(const NcTargetList& list, int count, bool machineSwitch) override {
        record_.resolved = true;
        record_.machineSwitch = machineSwitch;
        for (int i = 0; commandTexts_ && i < count; ++i)
            record_.targets.push_back(LineTarget{machineSwitch ? list.entries[i] : "", -1});
    }
    void SelectChannel(const char* ncName, int32_t channelNumber) override {
        record_.resolved = true;
        record_.machineSwitch = MachineSwitchOn();
        record_.targets.push_back(LineTarget{ncName, channelNumber});
    }
    // Kept as the core gave it and made the record's path only where a view or a warning needs
    // it: most lines of a check need none.
    void ProgramResolved(const ProgramPath& path) override {
        pathDirectory_ = path.directoryLength;
        pathLength_ = pathDirectory_ + 1 + path.fileLength;
        if (pathLength_ > sizeof path_) {
            pathLength_ = 0;
            return;
        }
        std::memcpy(path_, path.directoryPart, path.directoryLength);
        path_[pathDirectory_] = '\\';
        std::memcpy(path_ + pathDirectory_ + 1, path.filePart, path.fileLength);
    }
    void Note(LineNote note) override { record_.notes.push_back(note); }
    // As lines of the CommandFile: a line feed from the host's directory or a comment that
    // kept the job line's own ends one.
    void CommandLineWritten(const platform::TextPiece* pieces, size_t count,
                            const CommandLineFacts& facts) override {
        ++record_.commandLines;
        if (!commandTexts_)
            return;
        SentCommand sent = Fresh(spareSent_);
        sent.kind = facts.kind;
        sent.program.clear();
        if (facts.directory.text != nullptr)
            sent.program.append(facts.directory.text, facts.directory.length).append(1, '\\');
        if (facts.file.text != nullptr)
            sent.program.append(facts.file.text, facts.file.length);
        sent.nc.assign(facts.ncName != nullptr ? facts.ncName : "");
        sent.channel = facts.kind == CommandLineKind::kSelect ? long(facts.channel) : -1;
        sent.disk = facts.disk;
        record_.sent.push_back(std::move(sent));
        std::string line = Fresh(spareCommands_);
        line.clear();
        for (size_t i = 0; i < count; ++i) {
            const char* text = pieces[i].text;
            size_t length = pieces[i].length;
            // A plain piece is the writer's own text, which holds no line feed.
            for (const char* end; !pieces[i].plain && (end = static_cast<const char*>(
                                                           std::memchr(text, '\n', length)));) {
                line.append(text, size_t(end - text));
                record_.commands.push_back(std::move(line));
                line = Fresh(spareCommands_);
                line.clear();
                length -= size_t(end - text) + 1;
                text = end + 1;
            }
            line.append(text, length);
        }
        record_.commands.push_back(std::move(line));
    }
    void LineDone(int16_t result) override {
        if (pathLength_ != 0 && (commandTexts_ || !record_.notes.empty()))
            record_.path.assign(path_, pathLength_);
        pathLength_ = 0;
        record_.result = result;
        open_ = false;
        sink_.Line(record_);
    }
    void Asked(const char* service, const std::string& question,
               const std::string& answer) override {
        if (!open_)
            return;
        ServiceQuestion asked = Fresh(spareQuestions_);
        asked.service.assign(service);
        asked.question.assign(question);
        asked.answer.assign(answer);
        record_.questions.push_back(std::move(asked));
    }

  private:
    // The items of the line before are kept aside with their room, so that the next line's are
    // made without allocating.
    template <typename Item>
    static void Recycle(std::vector<Item>& items, std::vector<Item>& spare) {
        for (Item& item : items)
            spare.push_back(std::move(item));
        items.clear();
    }
    template <typename Item>
    static Item Fresh(std::vector<Item>& spare) {
        if (spare.empty())
            return Item();
        Item item = std::move(spare.back());
        spare.pop_back();
        return item;
    }

    LineSink& sink_;
    bool commandTexts_;
    long long blanked_;
    LinePlace next_;                                   // where the next line read stands
    char path_[kDirectoryPartSize + kTokenFieldSize];  // the program path of the open line
    size_t pathDirectory_ = 0, pathLength_ = 0;
    LineRecord record_;
    std::vector<std::string> spareCommands_;
    std::vector<SentCommand> spareSent_;
    std::vector<ServiceQuestion> spareQuestions_;
    long long count_ = 0;
    bool open_ = false;
};

}  // namespace joblist_tool
