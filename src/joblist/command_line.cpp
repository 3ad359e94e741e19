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
    CommandLineKind kind;
    int32_t channel;  // a SELECT line's; 0 for the others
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

// Hands the line's pieces, and what they say to the host, to the observer; out of the writer's
// own frame, which the shipped library keeps small.
[[gnu::noinline]] void ReportLine(const ProgramLine& line) {
    const CommandLineFacts facts{line.kind,        line.directory, line.file,
                                 line.ncName.text, line.channel,   line.disk};
    if (!gJobObserver->wantsCommandTexts) {
        gJobObserver->CommandLineWritten(nullptr, 0, facts);
        return;
    }
    TextPiece pieces[kMaxPieces];
    size_t count = 0;
    line.Visit([&pieces, &count](const TextPiece& piece) { pieces[count++] = piece; });
    gJobObserver->CommandLineWritten(pieces, count, facts);
}

bool WriteLine(platform::Stream& commandFile, const ProgramLine& line) {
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
    if (written && gJobObserver != nullptr)
        ReportLine(line);
    return written;
}

}  // namespace

bool WriteProgramCommandLine(platform::Stream& commandFile, CommandLineKind kind, TextPiece prefix,
                             TextPiece directory, TextPiece file, TextPiece after,
                             const CommandSuffixes& suffixes) {
    return WriteLine(commandFile,
                     {kind, 0, prefix, directory, file, after, SearchedPiece(suffixes.ncName),
                      suffixes.disk, SearchedPiece(suffixes.comment)});
}

void WriteSelectCommandLine(platform::Stream& commandFile, int32_t channelNumber,
                            TextPiece directory, TextPiece file, const CommandSuffixes& suffixes) {
    // Room for "JOBLIST: SELECT " and any 32-bit channel number.
    char head[32];
    int length = snprintf(head, sizeof head, "JOBLIST: SELECT %02d ", channelNumber);
    WriteLine(commandFile, {CommandLineKind::kSelect,
                            channelNumber,
                            {head, static_cast<size_t>(length), true},
                            directory,
                            file,
                            {"", 0, true},
                            SearchedPiece(suffixes.ncName),
                            suffixes.disk,
                            SearchedPiece(suffixes.comment)});
}
