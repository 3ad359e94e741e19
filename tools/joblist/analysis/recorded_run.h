// One recorded run: the command's own copy of the core, started on the same profile files as the
// library, with the same services, driven as the panel drives the library, and every line
// recorded through the core's observer (src/joblist/job_observer.h).
#pragma once

#include <string>
#include <vector>

#include "analysis/line_record.h"
#include "analysis/session_outcome.h"

namespace joblist_tool {

struct Host;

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
    // Whether they carry what the services were asked, for a view that shows it.
    bool questions = true;
    // Asked between step calls whether the run is still wanted (not for a scan).
    Abandoned abandoned;
};

// Runs the command's own core over the job list with every line recorded into the sink. False
// with the reason when the run cannot be set up (its private folder, its NC variable services).
bool RunRecordedCore(Host& host, const CoreRunRequest& request, LineSink& sink, CoreOutcome& out,
                     std::string& error);

// A writable copy of a default or workpiece directory with the library's room, larger only when
// the text is longer, so that the library's own length rule decides about it.
std::vector<char> WritableDirectory(const std::string& directory);

}  // namespace joblist_tool
