// CommandFile lines, assembled with known lengths straight in the stream's buffer when they fit,
// else handed to the stream as pieces in one call. The fixed texts are plain; texts that come from
// the host or the job line (directories, NC names, comments) are searched for line feeds by the
// stream.
#include "joblist/command_line.h"

#include <cstdio>
#include <cstring>

#include "joblist/job_observer.h"

namespace {

// Head, directory, backslash, file, after, " -NC=", name, " DISK", "#", comment.
constexpr size_t kMaxPieces = 10;

// One command line: its pieces in their order, handed to a sink one by one. The order is written
// once here for the three sinks: the bound, the copy in place and the list for the stream.
struct ProgramLine {
    TextPiece prefix;
    TextPiece directory;
    TextPiece file;
    TextPiece after;
    TextPiece ncName;  // null text: no " -NC=" suffix
    bool disk;
    TextPiece comment;  // null text: no "#" suffix

    template <class Sink>
    void Visit(Sink sink) const {
        sink(prefix);
        if (directory.text != nullptr) {
            sink(directory);
            sink({"\\", 1, true});
        }
        sink(file);
        sink(after);
        if (ncName.text != nullptr) {
            sink({" -NC=", 5, true});
            sink(ncName);
        }
        if (disk)
            sink({" DISK", 5, true});
        if (comment.text != nullptr) {
            sink(kCommentSuffix);
            sink(comment);
        }
    }
};

// Texts from the host or the job line are searched for line feeds.
TextPiece SearchedPiece(const char* text) {
    return {text, text != nullptr ? strlen(text) : 0, false};
}

// Hands the line's pieces to the observer; out of the writer's own frame, which the shipped
// library keeps small.
[[gnu::noinline]] void ReportLine(const ProgramLine& line) {
    TextPiece pieces[kMaxPieces];
    size_t count = 0;
    line.Visit([&pieces, &count](const TextPiece& piece) { pieces[count++] = piece; });
    gJobObserver->CommandLineWritten(pieces, count);
}

}  // namespace

bool WriteProgramCommandLine(platform::Stream& commandFile, TextPiece prefix, TextPiece directory,
                             TextPiece file, TextPiece after, const CommandSuffixes& suffixes) {
    const ProgramLine line{prefix,
                           directory,
                           file,
                           after,
                           SearchedPiece(suffixes.ncName),
                           suffixes.disk,
                           SearchedPiece(suffixes.comment)};
    // The room it can take at most, as the stream counts it: every line feed doubles.
    size_t bound = 2;
    line.Visit([&bound](const TextPiece& piece) {
        bound += piece.plain ? piece.length : 2 * piece.length;
    });
    // Mostly it fits the buffer and is copied there at once, with the lengths known here.
    bool written;
    if (char* to = commandFile.LineRoom(bound)) {
        line.Visit([&to](const TextPiece& piece) { to = platform::CopyTextPiece(to, piece); });
        written = commandFile.CommitLine(to);
    } else {
        TextPiece pieces[kMaxPieces];
        size_t count = 0;
        line.Visit([&pieces, &count](const TextPiece& piece) { pieces[count++] = piece; });
        written = commandFile.WriteTextLine(pieces, count);
    }
    if (written && gJobObserver != nullptr) {
        if (gJobObserver->wantsCommandTexts)
            ReportLine(line);
        else
            gJobObserver->CommandLineWritten(nullptr, 0);
    }
    return written;
}

void WriteSelectCommandLine(platform::Stream& commandFile, int32_t channelNumber,
                            TextPiece directory, TextPiece file, const CommandSuffixes& suffixes) {
    // Room for "JOBLIST: SELECT " and any 32-bit channel number.
    char head[32];
    int length = snprintf(head, sizeof head, "JOBLIST: SELECT %02d ", channelNumber);
    WriteProgramCommandLine(commandFile, {head, static_cast<size_t>(length), true}, directory, file,
                            {"", 0, true}, suffixes);
}
