// One analysis of a run: every line the library read, what it made of it, what the services were
// asked while it was handled and the command lines it wrote, or why it wrote none. It is recorded
// from the core's own run through its observer (src/joblist/job_observer.h): the command's copy of
// the core, started on the same profile files, with the same services. Every view of run, check
// and scan renders it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "job_pieces.h"
#include "joblist/job_observer.h"

namespace joblist_tool {

struct ServiceQuestion {
    std::string service;  // "file" or "nc"
    std::string question, answer;
};

struct LineTarget {
    std::string nc;     // empty: the NC reached without a name (or no NC outside machine switch)
    long channel = -1;  // a SELECT line's channel number; -1 for LOAD, COPY and UNLOAD
};

// A place in the job list: its line and the column of a character in it, from 1.
struct LinePlace {
    size_t fileLine = 1;
    size_t column = 1;
};

struct LineRecord {
    long long line = 0;          // the library's count, never wrapped
    JobPiece piece;              // the text as the library read it, and where it stands in the file
    int result = 0;              // JOB_DONE, or the code that ended the run at this line
    bool resolved = false;       // targets were resolved
    bool machineSwitch = false;  // as the targets were resolved
    std::vector<LineTarget> targets;
    std::string path;  // the program path as its command lines carry it; empty when none formed
    std::vector<ServiceQuestion> questions;
    size_t commandLines = 0;  // handed to the CommandFile
    // The CommandFile's lines they make (a line feed in a piece ends one), when the run keeps
    // the texts (commandTexts).
    std::vector<std::string> commands;
    std::vector<LineNote> notes;

    bool Has(LineNote note) const;
};

// Where records go as each line is done: a view that keeps them, or a check that turns them into
// warnings as they come, so that a job list of any length costs the same memory.
class LineSink {
  public:
    virtual ~LineSink() = default;
    virtual void Line(const LineRecord& record) = 0;
};

// Keeps the first kKeptLines records and counts the rest.
class KeptLines : public LineSink {
  public:
    static constexpr size_t kKeptLines = 10000;
    void Line(const LineRecord& record) override;
    std::vector<LineRecord> lines;
    size_t leftOut = 0;
};

// What the core's run gave as a whole.
struct CoreOutcome {
    LinePlace next;  // where a line after the last one read would stand
    int result = 0;
    int libraryLine = 0;      // the library's 16-bit counter
    long long lines = 0;      // the same, never wrapped
    std::string commandFile;  // the CommandFile it wrote, as lines with LF; empty when none
};

struct CoreRunRequest {
    std::string jobListPath;
    // check's copy of the rest: its first lines read empty in place of the job list's, and where
    // the line after them stands in the job list (the `next` of the run before).
    long long blankedLines = 0;
    LinePlace first;
    std::string name;   // of the CommandFile
    bool scan = false;  // ScanJobForSelects instead of InterpretJob
    int callType = 0;
    int mode = 0;
    std::string directory;  // the default directory, or the scan's workpiece directory
    // Whether the core writes into a private folder of its own: a run that repeats the library's
    // must not touch the library's CommandFile. Otherwise it reads the profile files the library
    // was loaded with, TempDir and all, as check does, which runs the core alone.
    bool ownFolder = false;
    // Whether the records carry the command lines' texts, for a view; a check counts them only.
    bool commandTexts = true;
};

// Runs the command's own core over the job list with every line recorded into the sink. False
// with the reason when the run cannot be set up (its private folder, its NC variable services).
bool RunRecordedCore(Host& host, const CoreRunRequest& request, LineSink& sink, CoreOutcome& out,
                     std::string& error);

// A writable copy of a default or workpiece directory with the library's room, larger only when
// the text is longer, so that the library's own length rule decides about it.
std::vector<char> WritableDirectory(const std::string& directory);

}  // namespace joblist_tool
