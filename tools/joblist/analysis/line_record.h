// The record of one line of a run: every line the library read, what it made of it, what the
// services were asked while it was handled and the command lines it wrote, or why it wrote none.
// Every view of run, check and scan, and the language server, show these records.
#pragma once

#include <string>
#include <vector>

#include "analysis/job_pieces.h"
#include "host/invocation.h"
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

// What one command line asks of the host, as the core wrote it: the host reads the same in its
// text.
struct SentCommand {
    CommandLineKind kind = CommandLineKind::kLoad;
    std::string program;  // as the line carries it: a directory, a backslash and the file
    std::string nc;       // of its " -NC=" suffix; empty: the NC reached without a machine name
    long channel = -1;    // a SELECT line's channel number; -1 for LOAD, COPY and UNLOAD
    bool disk = false;    // a SELECT line's " DISK"
};

// The NC of a target in words: "NC NC1", or "the NC reached without a machine name".
std::string NcNamed(const std::string& nc);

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
    // What each command line asks of the host, one for each handed to the CommandFile, when the
    // run keeps the texts.
    std::vector<SentCommand> sent;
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

// Keeps the first records of a run, as many as asked (10,000 unless the user asked for more, or
// all), and counts the rest. Each is kept packed in one text after the one before, its numbers
// in as many bytes as they need, so that keeping a line costs no allocation of its own and little
// more than its texts: the language server keeps every line of each open document.
class KeptLines : public LineSink {
  public:
    static constexpr size_t kKeptLines = kDefaultLinesKept;
    static constexpr size_t kAllLines = size_t(-1);

    explicit KeptLines(size_t keep = kKeptLines) : keep_(keep) {}
    void Line(const LineRecord& record) override;
    // Room for so many records (never more than it keeps) and so many bytes of them, made at
    // once: a long job list kept whole would otherwise be copied as its room doubles.
    void Reserve(size_t records, size_t bytes);

    // How many it keeps at most.
    size_t Keep() const { return keep_; }
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    // The record kept at `index`, made whole.
    LineRecord At(size_t index) const;
    // Every record kept, in order.
    std::vector<LineRecord> All() const;
    // The records of one line of the file (a long line has one a piece), in order; none when it
    // was not read, or not kept.
    std::vector<LineRecord> OfFileLine(size_t fileLine) const;

    size_t leftOut = 0;

  private:
    // Where a record's bytes start, and its line of the file, which look-ups go by.
    struct Entry {
        size_t at, fileLine;
    };

    size_t keep_;
    bool inOrder_ = true;  // the entries stand in the order of their file lines
    std::vector<Entry> entries_;
    std::string bytes_;  // the records, one after the other, and room for more
    size_t used_ = 0;    // of bytes_, by the records
};

}  // namespace joblist_tool
