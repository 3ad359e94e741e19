// CommandFile lines, assembled in a line buffer and written with one stream call. A line longer
// than the buffer (not possible with the fields' limits, but cheap to allow) is handed over in
// pieces, so nothing is ever cut.
#include "joblist/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kLineBufferSize = 2048;

class LineAssembler {
  public:
    explicit LineAssembler(platform::Stream& stream) : stream_(stream) {}

    void Append(const char* text, size_t length) {
        if (used_ + length > kLineBufferSize) {
            Drain();
            if (length > kLineBufferSize) {
                ok_ = ok_ && stream_.WriteText(text, length);
                return;
            }
        }
        memcpy(buffer_ + used_, text, length);
        used_ += length;
    }
    void Append(TextPiece piece) { Append(piece.text, piece.length); }
    void Append(const char* text) { Append(text, strlen(text)); }

    bool Finish(const CommandSuffixes& suffixes) {
        if (suffixes.ncName != nullptr) {
            Append(" -NC=", 5);
            Append(suffixes.ncName);
        }
        if (suffixes.disk)
            Append(" DISK", 5);
        if (suffixes.comment != nullptr) {
            Append("#", 1);
            Append(suffixes.comment);
        }
        Append("\n", 1);
        Drain();
        return ok_;
    }

  private:
    void Drain() {
        ok_ = ok_ && stream_.WriteText(buffer_, used_);
        used_ = 0;
    }

    platform::Stream& stream_;
    char buffer_[kLineBufferSize];
    size_t used_ = 0;
    bool ok_ = true;
};

}  // namespace

bool WriteProgramCommandLine(platform::Stream& commandFile, TextPiece prefix, TextPiece directory,
                             TextPiece file, TextPiece after, const CommandSuffixes& suffixes) {
    LineAssembler line(commandFile);
    line.Append(prefix);
    if (directory.text != nullptr) {
        line.Append(directory);
        line.Append("\\", 1);
    }
    line.Append(file);
    line.Append(after);
    return line.Finish(suffixes);
}

void WriteSelectCommandLine(platform::Stream& commandFile, int32_t channelNumber,
                            TextPiece directory, TextPiece file, const CommandSuffixes& suffixes) {
    // Room for "JOBLIST: SELECT " and any 32-bit channel number.
    char head[32];
    int length = snprintf(head, sizeof head, "JOBLIST: SELECT %02d ", channelNumber);
    WriteProgramCommandLine(commandFile, {head, static_cast<size_t>(length)}, directory, file,
                            {"", 0}, suffixes);
}
