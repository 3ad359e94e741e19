// What the interpretation of a job list tells an observer about each line: the text it read, what
// it resolved, each command line it wrote and why it wrote none. A host's tools install one to
// explain a run line by line; the shipped library installs none, so each report costs the test
// of a null pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "channels/channel_resolution.h"
#include "joblist/command_line.h"
#include "joblist/program_path.h"
#include "platform/stream.h"

// Why a handled line wrote no command line, or what of it the library did not read as written.
enum class LineNote : uint8_t {
    kSelectOutsideSelectMode,  // a SELECT line in a run whose mode is not select: left out
    kProgramNotFound,          // the file service does not have the program: left out
    kChannelNotAssigned,       // the NC variable service: the channel is not assigned; left out
    kNoNcVariableService,      // no NC variable service could be bound for the NC: left out
    kNoFileService,            // a wildcard, and the host gave no file service to list it
    kListingNotRequested,      // a wildcard, but the listing could not be asked for
    kNothingListed,            // a wildcard whose listing gave no program to write
    kChannelArgumentNotRead,   // machine-switch mode is off: LOAD/COPY ignore their channel
    kExtraArgumentIgnored,     // a LOAD/COPY line's fourth token, which they never read
    kExtraArgumentNotDisk,     // a SELECT line's fourth token other than DISK: ignored
    kTextAfterTokens,          // text after the fourth token, which the split leaves out
    kOtherWorkpiece,           // the scan: a SELECT line of another directory
    kNotScanned,               // the scan: it writes SELECT lines only
};

// What one command line asks of the host, as its generator wrote it: the host reads the same in
// its text, which an observer need not take apart.
struct CommandLineFacts {
    CommandLineKind kind;
    // The program: the directory, a backslash and the file; a null directory text when the file
    // is the whole path (a listed program).
    platform::TextPiece directory;
    platform::TextPiece file;
    const char* ncName;  // of the " -NC=" suffix; null: none, the NC reached without a name
    int32_t channel;     // a SELECT line's channel number; 0 for the others
    bool disk;           // the " DISK" suffix
};

class JobObserver {
  public:
    virtual ~JobObserver() = default;
    // False: CommandLineWritten is told of each line without its pieces (null, 0), for an
    // observer that only counts them or reads their facts.
    bool wantsCommandTexts = true;
    // A line as one read gave it, `length` characters (at most 499, NUL bytes among them, with
    // its line feed when it had one), before the split; `counter` is the library's line number.
    virtual void LineRead(int16_t counter, const char* line, size_t length) {
        (void)counter;
        (void)line;
        (void)length;
    }
    // The NCs that a LOAD, COPY or UNLOAD line writes to; outside machine-switch mode one target
    // without a name.
    virtual void NcTargets(const NcTargetList& list, int count, bool machineSwitch) {
        (void)list;
        (void)count;
        (void)machineSwitch;
    }
    // The NC (empty: the default one) and channel number of a SELECT line.
    virtual void SelectChannel(const char* ncName, int32_t channelNumber) {
        (void)ncName;
        (void)channelNumber;
    }
    // The program path as the line's command lines carry it.
    virtual void ProgramResolved(const ProgramPath& path) { (void)path; }
    virtual void Note(LineNote note) { (void)note; }
    // One command line handed to the CommandFile, as its pieces in order, without its line feed
    // (and before the stream turns line feeds into CR LF where the platform's text files have
    // them), and what it asks of the host. A piece from the host or the job line may hold a line
    // feed of its own.
    virtual void CommandLineWritten(const platform::TextPiece* pieces, size_t count,
                                    const CommandLineFacts& facts) {
        (void)pieces;
        (void)count;
        (void)facts;
    }
    // The line's result: JOB_DONE, or the code that ends the run.
    virtual void LineDone(int16_t result) { (void)result; }
};

// A note in words, for messages, and as a short code ("program-not-found").
const char* LineNoteText(LineNote note);
const char* LineNoteCode(LineNote note);

// Null in the shipped library; a tool sets it around its own run of the core.
extern JobObserver* gJobObserver;

inline void ObserveNote(LineNote note) {
    if (gJobObserver != nullptr)
        gJobObserver->Note(note);
}
