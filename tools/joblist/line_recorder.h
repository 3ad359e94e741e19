// The observer that makes the records of a run of the core: a line is opened by its read and
// handed to the sink with its result, and what the services are asked in between belongs to it.
// The pieces of the job list are read along, one for each line the library reads, so that each
// record knows its place in the file.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis.h"
#include "service_events.h"
#include "settings/settings.h"

namespace joblist_tool {

class LineRecorder final : public JobObserver, public ServiceEvents {
  public:
    // `blanked`: lines the library reads empty in place of those of the job list (check's copy of
    // the rest), whose pieces are not held to the library's text.
    LineRecorder(const std::string& jobListPath, bool commandTexts, LineSink& sink,
                 long long blanked = 0)
        : pieces_(jobListPath), sink_(sink), commandTexts_(commandTexts), blanked_(blanked) {
        wantsCommandTexts = commandTexts;
    }

    long long Lines() const { return count_; }
    // Lines whose piece was not the library's text.
    long long Unplaced() const { return unplaced_; }

    // The record is emptied, not made anew: its strings and lists keep their room from line to
    // line, so that a long job list costs no allocation per line.
    void LineRead(int16_t, const char* line) override {
        record_.line = ++count_;
        record_.result = 0;
        record_.resolved = record_.machineSwitch = false;
        record_.targets.clear();
        record_.path.clear();
        record_.questions.clear();
        record_.commandLines = 0;
        record_.commands.clear();
        record_.notes.clear();
        // The piece must be what the library read (up to a NUL, where its text ends); where it is
        // not, or the file changed under the run, only the library's text is known, not where it
        // stands.
        bool read = pieces_.Next(record_.piece);
        if (record_.line > blanked_) {
            // The library's text ends at the piece's first NUL, if it holds one.
            const std::string& text = record_.piece.text;
            size_t length = std::strlen(line);
            if (!read || length > text.size() || std::memcmp(line, text.data(), length) != 0 ||
                (length < text.size() && text[length] != '\0')) {
                record_.piece = JobPiece{line, 0, 1};
                ++unplaced_;
            } else {
                record_.piece.nul = length < text.size() ? length : std::string::npos;
            }
        }
        open_ = true;
    }
    // Without the texts (a check that shows no lines), the NCs of LOAD and COPY lines are left
    // out too: no warning names them.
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
    void CommandLineWritten(const platform::TextPiece* pieces, size_t count) override {
        ++record_.commandLines;
        if (!commandTexts_)
            return;
        std::string line;
        for (size_t i = 0; i < count; ++i)
            line.append(pieces[i].text, pieces[i].length);
        for (size_t end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1))
            record_.commands.push_back(line.substr(0, end));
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
        if (open_)
            record_.questions.push_back(ServiceQuestion{service, question, answer});
    }

  private:
    PieceReader pieces_;
    LineSink& sink_;
    bool commandTexts_;
    long long blanked_;
    long long unplaced_ = 0;
    char path_[kDirectoryPartSize + kTokenFieldSize];  // the program path of the open line
    size_t pathDirectory_ = 0, pathLength_ = 0;
    LineRecord record_;
    long long count_ = 0;
    bool open_ = false;
};

}  // namespace joblist_tool
