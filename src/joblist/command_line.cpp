// CommandFile lines, handed to the stream as pieces with known lengths and written straight into
// its buffer in one call. The fixed texts are plain; texts that come from the host or the job
// line (directories, NC names, comments) are searched for line feeds by the stream.
#include "joblist/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

// Head, directory, backslash, file, after, " -NC=", name, " DISK", "#", comment.
constexpr size_t kMaxPieces = 10;

class PieceList {
  public:
    void Add(TextPiece piece) { pieces_[count_++] = piece; }
    void AddPlain(const char* text, size_t length) { Add({text, length, true}); }
    void AddSearched(const char* text) { Add({text, strlen(text), false}); }

    bool WriteLine(platform::Stream& stream, const CommandSuffixes& suffixes) {
        if (suffixes.ncName != nullptr) {
            AddPlain(" -NC=", 5);
            AddSearched(suffixes.ncName);
        }
        if (suffixes.disk)
            AddPlain(" DISK", 5);
        if (suffixes.comment != nullptr) {
            AddPlain("#", 1);
            AddSearched(suffixes.comment);
        }
        return stream.WriteTextLine(pieces_, count_);
    }

  private:
    TextPiece pieces_[kMaxPieces];
    size_t count_ = 0;
};

}  // namespace

bool WriteProgramCommandLine(platform::Stream& commandFile, TextPiece prefix, TextPiece directory,
                             TextPiece file, TextPiece after, const CommandSuffixes& suffixes) {
    PieceList line;
    line.Add(prefix);
    if (directory.text != nullptr) {
        line.Add(directory);
        line.AddPlain("\\", 1);
    }
    line.Add(file);
    line.Add(after);
    return line.WriteLine(commandFile, suffixes);
}

void WriteSelectCommandLine(platform::Stream& commandFile, int32_t channelNumber,
                            TextPiece directory, TextPiece file, const CommandSuffixes& suffixes) {
    // Room for "JOBLIST: SELECT " and any 32-bit channel number.
    char head[32];
    int length = snprintf(head, sizeof head, "JOBLIST: SELECT %02d ", channelNumber);
    WriteProgramCommandLine(commandFile, {head, static_cast<size_t>(length), true}, directory, file,
                            {"", 0, true}, suffixes);
}
