// merge: WpSavMergeFiles on a saved part program, with a report of what the call changed, or with
// --dry-run a unified diff of what it would change. The library only ever writes from a point in
// the window at the saved file's end (kMergeTailWindow), so the report keeps that tail of the
// saved file and streams the rest: memory stays bounded whatever the files' sizes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#ifndef S_ISSOCK
#define S_ISSOCK(mode) false  // Windows has no sockets in the file system
#endif

#include "ascii.h"
#include "commands.h"
#include "common/field_sizes.h"
#include "json.h"
#include "merge/subprogram_merge.h"

namespace joblist_tool {
namespace {

constexpr size_t kChunk = 64 * 1024;

// Owns one open file.
class File {
  public:
    explicit File(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    std::FILE* get() const { return file_; }

  private:
    std::FILE* file_;
};

// What a path is before the call; only regular files are read, since a FIFO or a device would
// block or never end.
struct PathState {
    bool exists = false;
    bool regular = false;
    long long size = -1;
    std::string kind;
};

PathState StateOf(const std::string& path) {
    PathState state;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return state;
    state.exists = true;
    state.regular = S_ISREG(info.st_mode);
    state.size = state.regular ? static_cast<long long>(info.st_size) : -1;
    state.kind = S_ISDIR(info.st_mode)                            ? "a directory"
                 : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                 : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                 : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                  : "no regular file";
    return state;
}

// The library takes a Windows path and finds the directory at its last backslash.
std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path.find('\\') == std::string::npos ? ".\\" + path : path;
}

// A path the library formed beside `windowsSaved`, spelt as the user spelt the saved file's
// folder: the part after the folder keeps the user's separator.
std::string AsTyped(const std::string& saved, const std::string& windowsSaved,
                    const char* libraryPath) {
    size_t typedFolder = saved.find_last_of("/\\");
    size_t libraryFolder = windowsSaved.rfind('\\') + 1;
    char separator = typedFolder == std::string::npos ? '/' : saved[typedFolder];
    std::string rest = std::string(libraryPath).substr(libraryFolder);
    std::replace(rest.begin(), rest.end(), '\\', separator);
    return saved.substr(0, typedFolder == std::string::npos ? 0 : typedFolder + 1) + rest;
}

// The library's own plan of the merge, and its paths as the user would type them.
struct Plan {
    MergePlan library;
    std::optional<std::string> temporary;  // nothing when the library forms no temporary path
    std::string journal;
};

Plan PlanOf(const std::string& saved) {
    Plan plan;
    std::string windowsSaved = WindowsPath(saved);
    plan.library = PlanMerge(windowsSaved.c_str());
    if (plan.library.temporaryPath[0] != '\0') {
        plan.temporary = AsTyped(saved, windowsSaved, plan.library.temporaryPath);
        plan.journal = AsTyped(saved, windowsSaved, plan.library.journalPath);
    }
    return plan;
}

// The bytes from `offset` to the end, at most kMergeTailWindow of them.
std::string ReadTail(const std::string& path, long long offset) {
    File file(path);
    std::string tail(kMergeTailWindow, '\0');
    if (file.get() == nullptr || fseeko(file.get(), offset, SEEK_SET) != 0)
        return "";
    tail.resize(std::fread(&tail[0], 1, tail.size(), file.get()));
    return tail;
}

// The first byte at which the file now differs from the tail it had at `offset`, the bytes in
// front of the tail being the ones the library never writes.
std::optional<long long> FirstChange(const std::string& path, long long offset,
                                     const std::string& tailBefore, long long sizeBefore,
                                     long long sizeAfter) {
    File file(path);
    if (file.get() == nullptr || fseeko(file.get(), offset, SEEK_SET) != 0)
        return std::nullopt;
    char chunk[kChunk];
    long long position = offset;
    size_t compared = 0;
    size_t read;
    while (compared < tailBefore.size() &&
           (read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        for (size_t i = 0; i < read && compared < tailBefore.size(); ++i, ++compared, ++position) {
            if (chunk[i] != tailBefore[compared])
                return position;
        }
    }
    if (sizeAfter != sizeBefore)
        return std::min(sizeBefore, sizeAfter);
    return std::nullopt;
}

// The library's limits in words, from the core's constants.
std::string NoMergePoint() {
    return "no \"M17\" in the last " + std::to_string(kMergeTailWindow) + " bytes";
}

std::string RefusedPaths() {
    return "over " + std::to_string(kMergePathCapacity - 1) + " characters, an extension over " +
           std::to_string(kMergeExtensionCapacity - 1);
}

// --- the dry run's unified diff ------------------------------------------------------------

// Lines of a byte sequence given piece by piece, for the counts of a hunk.
struct LineCount {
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

// Feeds [from, to) of a file (to < 0: its end) to the sink in chunks.
template <typename Sink>
bool Stream(const std::string& path, long long from, long long to, Sink& sink) {
    File file(path);
    if (file.get() == nullptr || fseeko(file.get(), from, SEEK_SET) != 0)
        return false;
    char chunk[kChunk];
    long long left = to < 0 ? -1 : to - from;
    while (left != 0) {
        size_t wanted = left < 0 ? sizeof chunk : std::min<size_t>(sizeof chunk, size_t(left));
        size_t read = std::fread(chunk, 1, wanted, file.get());
        if (read == 0)
            break;
        sink.Add(chunk, read);
        if (left > 0)
            left -= static_cast<long long>(read);
    }
    return true;
}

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
    LineCount oldCount, newCount;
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

int DryRun(Host& host, const std::string& saved, const Plan& plan, const PathState& savedState,
           const PathState& temporaryState) {
    const std::optional<std::string>& temporary = plan.temporary;
    std::string outcome;
    std::optional<long long> point;
    bool succeeds = false;
    bool unknown = false;
    // In the library's order: the paths, the saved file, its tail, then the temporary file.
    if (!temporary || !plan.library.pathsAccepted) {
        outcome = "the library refuses these paths (" + RefusedPaths() +
                  ", no extension, or the temporary file itself): the merge would fail (0)";
    } else if (StateOf(plan.journal).exists) {
        // The library finishes or undoes that merge first, from the journal's content, or sets
        // the journal aside when it does not describe this saved file as it stands.
        outcome = "the journal " + plan.journal +
                  " of an interrupted merge is there: the library would first finish or undo "
                  "that merge (or set the journal aside), so what follows cannot be shown";
        unknown = true;
    } else if (!savedState.exists) {
        outcome = "the saved file is missing: the merge would fail (0)";
    } else {
        if (plan.library.mergePoint >= 0)
            point = plan.library.mergePoint;
        succeeds = !point || temporaryState.exists;
        if (!point)
            outcome = NoMergePoint() +
                      ": nothing would be merged, and the temporary file would be deleted (1)";
        else if (!temporaryState.exists)
            outcome = "no temporary file: the merge would fail (0)";
        else if (temporaryState.size == 0)
            outcome =
                "the temporary file is empty: the saved file would stay as it is and the "
                "temporary file be deleted (1)";
        else
            outcome = "merged from byte " + std::to_string(*point) + " on (1)";
    }
    bool changes = point && temporaryState.exists && temporaryState.size > 0;
    if (host.options.json) {
        JsonObject report = JsonReport("merge");
        report.AddBool("dryRun", true).Add("savedFile", saved);
        if (unknown)
            report.AddNull("result");
        else
            report.AddNumber("result", succeeds ? 1 : 0);  // the answer the library would give
        report.Add("temporaryFile", temporary.value_or(""));
        if (changes)
            report.AddNumber("mergePoint", *point);
        else
            report.AddNull("mergePoint");
        report.Add("outcome", outcome);
        std::printf("%s\n", report.Text().c_str());
        return succeeds ? kExitSuccess : kExitFault;
    }
    if (changes)
        PrintDiff(saved, *temporary, *point);
    std::fflush(stdout);  // the diff before the outcome, also through a pipe
    std::fprintf(stderr, "dry run: %s; nothing changed\n", outcome.c_str());
    return succeeds ? kExitSuccess : kExitFault;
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

}  // namespace

int MergeCommand(Host& host) {
    if (host.options.arguments.size() != 1) {
        host.diagnostics.Error("merge takes one saved part program; see joblist merge --help");
        return kExitUsage;
    }
    const std::string& saved = host.options.arguments[0];
    PathState savedBefore = StateOf(saved);
    Plan plan = PlanOf(saved);
    const std::optional<std::string>& temporary = plan.temporary;
    PathState temporaryBefore = temporary ? StateOf(*temporary) : PathState{};
    for (const auto& [path, state] : {std::make_pair(saved, savedBefore),
                                      std::make_pair(temporary.value_or(""), temporaryBefore)}) {
        if (state.exists && !state.regular) {
            host.diagnostics.Error(path + " is " + state.kind + ", not a part program file");
            return kExitSetup;
        }
    }
    // The library follows no link at these names, whatever the link points at.
    using Found = MergePlan::Found;
    for (const auto& [path, found] :
         {std::make_pair(temporary.value_or(""), plan.library.temporary),
          std::make_pair(plan.journal, plan.library.journal)}) {
        if (found == Found::NotAFile) {
            host.diagnostics.Error(path +
                                   " is no plain file (a link, folder, FIFO or device): the "
                                   "library merges nothing while it stands there");
            return kExitSetup;
        }
    }
    if (plan.library.temporary == Found::OtherUsers) {
        host.diagnostics.Error(*temporary +
                               " belongs to another user: the library merges only a temporary "
                               "file of the user who calls it, and touches nothing");
        return kExitSetup;
    }
    bool othersJournal = plan.library.journal == Found::OtherUsers;
    if (host.options.dryRun)
        return DryRun(host, saved, plan, savedBefore, temporaryBefore);

    long long tailStart = plan.library.tailStart;
    std::string tailBefore = tailStart >= 0 ? ReadTail(saved, tailStart) : "";

    if (temporary && StateOf(plan.journal).exists && !othersJournal)
        host.diagnostics.Warn("the journal " + plan.journal +
                              " of an interrupted merge is there: the library finishes or undoes "
                              "that merge first, or sets the journal aside (renamed with ~1 to "
                              "~9) when it does not describe this saved file");
    int result = host.library.wpSavMergeFiles(WindowsPath(saved).c_str());
    // Another user's file at the journal's name is never applied: moved aside, or, where the
    // folder lets only its owner move it, left standing with nothing merged.
    if (othersJournal && PlanOf(saved).library.journal == Found::OtherUsers)
        host.diagnostics.Error(plan.journal +
                               " belongs to another user and this folder lets only its owner "
                               "move it (a sticky folder): the library never applies it and "
                               "merges nothing while it stands there; ask that user or the "
                               "folder's owner to remove " +
                               plan.journal);
    else if (othersJournal)
        host.diagnostics.Warn(plan.journal +
                              " belonged to another user: the library moved it aside (renamed "
                              "with ~1 to ~9) without applying it");

    PathState savedAfter = StateOf(saved);
    bool temporaryGone = temporaryBefore.exists && !StateOf(*temporary).exists;
    std::optional<long long> changedFrom;
    if (tailStart >= 0 && savedAfter.exists)
        changedFrom = FirstChange(saved, tailStart, tailBefore, savedBefore.size, savedAfter.size);
    // The library answers 1 also when it found no "M17": the temporary file is then gone and its
    // content was never merged.
    bool lostWithoutMerge = result == 1 && temporaryGone && temporaryBefore.size > 0 &&
                            !changedFrom && plan.library.mergePoint < 0;
    if (lostWithoutMerge) {
        host.diagnostics.Warn(NoMergePoint() + " of " + saved +
                              ": nothing was merged, and the library deleted the temporary file " +
                              *temporary);
    }

    if (host.options.json) {
        JsonObject report = JsonReport("merge");
        report.Add("savedFile", saved).AddNumber("result", result);
        AddSize(report, "sizeBefore", savedBefore);
        AddSize(report, "sizeAfter", savedAfter);
        if (changedFrom)
            report.AddNumber("changedFrom", *changedFrom);
        else
            report.AddNull("changedFrom");
        report.Add("temporaryFile", temporary.value_or(""));
        AddSize(report, "temporarySize", temporaryBefore);
        report.AddBool("temporaryConsumed", temporaryGone);
        report.AddBool("noMergePoint", lostWithoutMerge);
        std::printf("%s\n", report.Text().c_str());
        return result == 1 ? kExitSuccess : kExitFault;
    }
    std::printf("saved file:     %s, %s before, %s after, %s\n", saved.c_str(),
                SizeText(savedBefore).c_str(), SizeText(savedAfter).c_str(),
                changedFrom ? ("changed from byte " + std::to_string(*changedFrom) + " on").c_str()
                            : "content unchanged");
    if (temporary) {
        std::printf(
            "temporary file: %s, %s, %s\n", temporary->c_str(), SizeText(temporaryBefore).c_str(),
            temporaryGone ? "consumed (deleted)" : (temporaryBefore.exists ? "kept" : "not there"));
    }
    std::printf("result:         %d, %s\n", result,
                result == 1
                    ? (lostWithoutMerge ? "no \"M17\": nothing merged" : "merged, or no \"M17\"")
                    : "failure (the temporary file is kept)");
    return result == 1 ? kExitSuccess : kExitFault;
}

}  // namespace joblist_tool
