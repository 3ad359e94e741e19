// The command-line writer as a list of pieces handed to Stream::WriteTextLine.
#include "reference_command_line.h"

#include <cstring>

namespace reference {
namespace {

// Head, directory, backslash, file, after, " -NC=", name, " DISK", "#", comment.
constexpr size_t kMaxPieces = 10;

// Collects the parts of one command line in order and hands them to the stream in a single call.
// WriteProgramCommandLine adds the prefix and path parts, then WriteLine appends the optional
// suffixes.
class PieceList {
  public:
    // No bounds check: the longest line has five parts before the suffixes and five in them,
    // exactly kMaxPieces.
    void Add(TextPiece piece) { pieces_[count_++] = piece; }
    void AddPlain(const char* text, size_t length) { Add({text, length, true}); }
    // Measures with strlen, so the text must be non-null and terminated.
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
    // A null directory also drops the backslash; an empty but non-null one keeps it.
    if (directory.text != nullptr) {
        line.Add(directory);
        line.AddPlain("\\", 1);
    }
    line.Add(file);
    line.Add(after);
    return line.WriteLine(commandFile, suffixes);
}

}  // namespace reference
