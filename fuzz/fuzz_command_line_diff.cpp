// Differential fuzz target: the library's command-line writer against the previous implementation
// kept in tests/reference. Both write the same line after the same filler into their own stream;
// the results and every byte of the two files must be the same.
// Input: a flag byte (bit 0: a binary stream; bit 1: no directory; bit 2: an NC name; bit 3:
// " DISK"; bit 4: a comment; bits 5 to 7: which text pieces are plain), two bytes of filler length
// (so the line falls on and next to the end of the stream's buffer; the top two bits: which write
// of the two lines fails, if any), then the prefix, directory,
// file, after and NC name, each up to a line feed, and the comment: the rest up to a NUL, line
// feeds included.
#include <string>

#include "../tests/reference/reference_command_line.h"
#include "fuzz_support.h"
#include "joblist/command_line.h"
#include "platform/faults.h"
#include "platform/stream.h"

namespace {

struct Line {
    bool binary;
    int failedWrite;  // 0: none; else the nth write after the filler fails
    size_t filler;
    std::string prefix, directory, file, after, ncName, comment;
    bool hasDirectory, hasNcName, disk, hasComment;
    bool plainDirectory, plainFile, plainAfter;
};

using Writer = bool (*)(platform::Stream&, TextPiece, TextPiece, TextPiece, TextPiece,
                        const CommandSuffixes&);

// The kind only tells an observer what the line is; the reference writes the text alone.
bool WriteLoadLine(platform::Stream& stream, TextPiece prefix, TextPiece directory, TextPiece file,
                   TextPiece after, const CommandSuffixes& suffixes) {
    return WriteProgramCommandLine(stream, CommandLineKind::kLoad, prefix, directory, file, after,
                                   suffixes);
}

// Writes the filler and then the line twice (so a second line starts where the first one left the
// buffer); returns the file's bytes, with the two results in front.
std::string WriteWith(Writer writer, const Line& line, const std::string& path) {
    platform::Stream stream;
    FUZZ_CHECK(stream.Open(path.c_str(), line.binary ? platform::StreamMode::WriteBinary
                                                     : platform::StreamMode::WriteText));
    std::string filler(line.filler, 'f');
    FUZZ_CHECK(stream.WriteText(filler.data(), filler.size()));
    if (line.failedWrite != 0)
        platform::faults::FailNth(platform::FaultOperation::Write, line.failedWrite);
    TextPiece directory = {line.hasDirectory ? line.directory.c_str() : nullptr,
                           line.directory.size(), line.plainDirectory};
    CommandSuffixes suffixes;
    suffixes.ncName = line.hasNcName ? line.ncName.c_str() : nullptr;
    suffixes.disk = line.disk;
    suffixes.comment = line.hasComment ? line.comment.c_str() : nullptr;
    std::string results;
    for (int i = 0; i < 2; ++i) {
        bool written = writer(stream, {line.prefix.c_str(), line.prefix.size(), true}, directory,
                              {line.file.c_str(), line.file.size(), line.plainFile},
                              {line.after.c_str(), line.after.size(), line.plainAfter}, suffixes);
        results += written ? 'T' : 'F';
    }
    results += stream.HasError() ? 'E' : '-';
    platform::faults::Reset();
    FUZZ_CHECK(stream.Close());
    return results + fuzzing::ReadWholeFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader input(data, size);
    uint8_t flags = input.TakeByte();
    Line line;
    line.binary = (flags & 1) != 0;
    line.hasDirectory = (flags & 2) == 0;
    line.hasNcName = (flags & 4) != 0;
    line.disk = (flags & 8) != 0;
    line.hasComment = (flags & 16) != 0;
    line.plainDirectory = (flags & 32) != 0;
    line.plainFile = (flags & 64) == 0;
    line.plainAfter = (flags & 128) == 0;
    size_t filler = input.TakeByte();
    filler = (filler << 8) | input.TakeByte();
    // The filler's top bits choose the failing write.
    line.failedWrite = static_cast<int>(filler >> 14);
    line.filler = (filler & 0x3FFF) % (platform::kStreamBufferSize + 200);
    line.prefix = input.TakeLine();
    line.directory = input.TakeLine();
    line.file = input.TakeLine();
    line.after = input.TakeLine();
    line.ncName = input.TakeLine();
    // The comment up to a NUL, line feeds and all.
    std::string rest = input.TakeRest();
    line.comment = rest.substr(0, rest.find('\0'));
    // A piece that is plain holds no line feed: its writer promises that.
    if (line.plainDirectory && line.directory.find('\n') != std::string::npos)
        line.plainDirectory = false;
    line.plainFile = line.plainFile && line.file.find('\n') == std::string::npos;
    line.plainAfter = line.plainAfter && line.after.find('\n') == std::string::npos;

    const std::string& folder = fuzzing::ScratchFolder::Path();
    std::string got = WriteWith(WriteLoadLine, line, folder + "/got.txt");
    std::string want = WriteWith(reference::WriteProgramCommandLine, line, folder + "/want.txt");
    FUZZ_CHECK(got == want);
    return 0;
}
