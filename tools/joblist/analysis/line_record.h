// The record of one line of a run: every line the library read, what it made of it, what the
// services were asked while it was handled and the command lines it wrote, or why it wrote none.
// Every view of run, check and scan, and the language server, show these records.
#pragma once

#include <string>
#include <vector>

#include "analysis/job_pieces.h"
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

}  // namespace joblist_tool
