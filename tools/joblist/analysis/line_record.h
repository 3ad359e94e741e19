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
// all), and counts the rest. They are kept packed, their texts one after the other, so that
// keeping a line costs no allocation of its own: the language server keeps every line of each
// open document.
class KeptLines : public LineSink {
  public:
    static constexpr size_t kKeptLines = kDefaultLinesKept;
    static constexpr size_t kAllLines = size_t(-1);

    explicit KeptLines(size_t keep = kKeptLines) : keep_(keep) {}
    void Line(const LineRecord& record) override;
    // Room for so many records (never more than it keeps) and so many bytes of their texts, made
    // at once: a long job list kept whole would otherwise be copied as its room doubles.
    void Reserve(size_t records, size_t textBytes);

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
    struct Span {
        size_t at = 0, length = 0;
    };
    struct Target {
        Span nc;
        long channel;
    };
    struct Question {
        Span service, question, answer;
    };
    struct Sent {
        Span program, nc;
        long channel;
        CommandLineKind kind;
        bool disk;
    };
    // A record's items are those of its lists from its own first ones up to the next record's;
    // its path follows its text.
    struct Entry {
        long long line;
        size_t fileLine, firstColumn, loneCr, nul, commandLines;
        Span text;
        size_t pathLength;
        size_t targets, questions, commands, sent, notes;
        int result;
        bool resolved, machineSwitch;
    };
    struct Range {
        size_t first, end;
    };

    Span Pack(const std::string& text);
    std::string Text(Span span) const { return chars_.substr(span.at, span.length); }
    // The items of the record at `index` in a list of `total`, of which `first` is its first.
    Range Items(size_t index, size_t Entry::*first, size_t total) const {
        return Range{entries_[index].*first,
                     index + 1 < entries_.size() ? entries_[index + 1].*first : total};
    }

    size_t keep_;
    bool inOrder_ = true;  // the entries stand in the order of their file lines
    std::vector<Entry> entries_;
    std::string chars_;
    std::vector<Target> targets_;
    std::vector<Question> questions_;
    std::vector<Span> commands_;
    std::vector<Sent> sent_;
    std::vector<LineNote> notes_;
};

}  // namespace joblist_tool
