#include "views/merge_report.h"

#include <cstdio>

#include "support/json.h"
#include "support/open_file.h"
#include "views/json_view.h"

namespace joblist_tool {
namespace {

// Lines of a byte sequence given piece by piece, for the counts of a hunk.
struct LinesCounted {
    long long lines = 0;
    bool open = false;  // the last line has no line feed yet
    void Add(const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            if (!open)
                ++lines;
            open = bytes[i] != '\n';
        }
    }
};

// Writes a byte sequence given piece by piece as diff lines with a mark in front.
struct LineWriter {
    char mark;
    bool atLineStart = true;
    void Add(const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            if (atLineStart)
                std::putchar(mark);
            std::putchar(bytes[i]);
            atLineStart = bytes[i] == '\n';
        }
    }
    void End() {
        if (!atLineStart)
            std::printf("\n\\ No newline at end of file\n");
    }
};

// Where the line holding the merge point starts, and its number: the part in front of the tail
// is streamed once to count its lines.
struct LineStart {
    long long offset = 0;
    long long number = 1;
};

LineStart LineOf(const std::string& path, long long point) {
    struct Finder {
        long long position = 0;
        LineStart start;
        void Add(const char* bytes, size_t length) {
            for (size_t i = 0; i < length; ++i, ++position) {
                if (bytes[i] == '\n')
                    start = LineStart{position + 1, start.number + 1};
            }
        }
    } finder;
    Stream(path, 0, point, finder);
    return finder.start;
}

std::string Range(long long start, long long count) {
    if (count == 0)
        return std::to_string(start - 1) + ",0";
    return count == 1 ? std::to_string(start) : std::to_string(start) + "," + std::to_string(count);
}

// The merge's change as one hunk: from the line holding "M17" to the end, the old lines against
// the start of that line followed by the temporary file.
void PrintDiff(const std::string& saved, const std::string& temporary, long long point) {
    LineStart line = LineOf(saved, point);
    LinesCounted oldCount, newCount;
    Stream(saved, line.offset, -1, oldCount);
    Stream(saved, line.offset, point, newCount);
    Stream(temporary, 0, -1, newCount);
    std::printf("--- %s\n+++ %s (merged)\n", saved.c_str(), saved.c_str());
    std::printf("@@ -%s +%s @@\n", Range(line.number, oldCount.lines).c_str(),
                Range(line.number, newCount.lines).c_str());
    LineWriter removed{'-'};
    Stream(saved, line.offset, -1, removed);
    removed.End();
    LineWriter added{'+'};
    Stream(saved, line.offset, point, added);
    Stream(temporary, 0, -1, added);
    added.End();
}

// A missing file's size is null in the JSON report, never a made-up number.
void AddSize(JsonObject& report, const char* name, const PathState& state) {
    if (state.exists)
        report.AddNumber(name, state.size);
    else
        report.AddNull(name);
}

std::string SizeText(const PathState& state) {
    return state.exists ? std::to_string(state.size) + " bytes" : "missing";
}

// The library's answer in the words of what happened to the temporary file, as its line says.
std::string MergeResultText(const MergeOutcome& merged) {
    if (merged.result == 1)
        return merged.lostWithoutMerge ? "no \"M17\": nothing merged" : "merged, or no \"M17\"";
    if (!merged.temporaryBefore.exists)
        return "failure: nothing merged (there is no temporary file)";
    return merged.temporaryGone ? "failure: nothing merged (the temporary file is gone)"
                                : "failure: nothing merged (the temporary file is kept)";
}

}  // namespace

void PrintDryRun(bool json, const std::string& saved, const Plan& plan,
                 const DryRunVerdict& verdict) {
    const std::optional<std::string>& temporary = plan.temporary;
    if (json) {
        JsonObject report = JsonReport("merge");
        report.AddBool("dryRun", true).Add("savedFile", saved);
        if (verdict.unknown)
            report.AddNull("result");
        else
            report.AddNumber("result", verdict.succeeds ? 1 : 0);  // the library's answer
        report.Add("temporaryFile", temporary.value_or(""));
        if (verdict.changes)
            report.AddNumber("mergePoint", *verdict.point);
        else
            report.AddNull("mergePoint");
        report.Add("outcome", verdict.outcome);
        std::printf("%s\n", report.Text().c_str());
        return;
    }
    if (verdict.changes)
        PrintDiff(saved, *temporary, *verdict.point);
    std::fflush(stdout);  // the diff before the outcome, also through a pipe
    std::fprintf(stderr, "dry run: %s; nothing changed\n", verdict.outcome.c_str());
}

void PrintMerge(bool json, const std::string& saved, const Plan& plan, const MergeOutcome& merged) {
    const std::optional<std::string>& temporary = plan.temporary;
    if (json) {
        JsonObject report = JsonReport("merge");
        report.Add("savedFile", saved).AddNumber("result", merged.result);
        AddSize(report, "sizeBefore", merged.savedBefore);
        AddSize(report, "sizeAfter", merged.savedAfter);
        if (merged.changedFrom)
            report.AddNumber("changedFrom", *merged.changedFrom);
        else
            report.AddNull("changedFrom");
        report.Add("temporaryFile", temporary.value_or(""));
        AddSize(report, "temporarySize", merged.temporaryBefore);
        report.AddBool("temporaryConsumed", merged.temporaryGone);
        report.AddBool("noMergePoint", merged.lostWithoutMerge);
        std::printf("%s\n", report.Text().c_str());
        return;
    }
    std::printf("saved file:     %s, %s before, %s after, %s\n", saved.c_str(),
                SizeText(merged.savedBefore).c_str(), SizeText(merged.savedAfter).c_str(),
                merged.changedFrom
                    ? ("changed from byte " + std::to_string(*merged.changedFrom) + " on").c_str()
                    : "content unchanged");
    if (temporary) {
        // A missing file is only missing: there is nothing to consume or keep.
        std::string state = SizeText(merged.temporaryBefore);
        if (merged.temporaryBefore.exists)
            state += merged.temporaryGone ? ", consumed (deleted)" : ", kept";
        std::printf("temporary file: %s, %s\n", temporary->c_str(), state.c_str());
    }
    std::printf("result:         %d, %s\n", merged.result, MergeResultText(merged).c_str());
}

std::string NotAPartProgram(const std::string& path, const std::string& kind) {
    return path + " is " + kind + ", not a part program file";
}

std::string NoPlainFile(const std::string& path) {
    return path +
           " is no plain file (a link, folder, FIFO or device): the library merges nothing while "
           "it stands there";
}

std::string TemporaryOfAnotherUser(const std::string& temporary) {
    return temporary +
           " belongs to another user: the library merges only a temporary file of the user who "
           "calls it, and touches nothing";
}

std::string JournalThere(const std::string& journal) {
    return "the journal " + journal +
           " of an interrupted merge is there: the library finishes or undoes that merge first, "
           "or sets the journal aside (renamed with ~1 to ~9) when it does not describe this "
           "saved file";
}

std::string JournalOfAnotherUserStays(const std::string& journal) {
    return journal +
           " belongs to another user and this folder lets only its owner move it (a sticky "
           "folder): the library never applies it and merges nothing while it stands there; ask "
           "that user or the folder's owner to remove " +
           journal;
}

std::string JournalOfAnotherUserMoved(const std::string& journal) {
    return journal +
           " belonged to another user: the library moved it aside (renamed with ~1 to ~9) "
           "without applying it";
}

std::string TemporaryDeletedUnmerged(const std::string& saved, const std::string& temporary) {
    return NoMergePoint() + " of " + saved +
           ": nothing was merged, and the library deleted the temporary file " + temporary;
}

}  // namespace joblist_tool
