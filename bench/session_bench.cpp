// Interpretation sessions through InterpretJob: explicit LOAD/COPY lines against the I/O floor
// (figure 1), wildcard LOAD/COPY and UNLOAD over a long listing for 21 NCs (figure 2), and the
// heap allocations of step calls (figure 5).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../tests/common/whole_file.h"
#include "bench_support.h"
#include "channels/channel_types.h"
#include "common/text.h"
#include "joblist.h"
#include "listed_file_service.h"
#include "platform/stream.h"
#include "settings/settings.h"

namespace {

using bench::kListingLines;
using bench::ListedFileService;

constexpr int kJobListLines = 100000;
constexpr int kTargets = 21;

ListedFileService gService;

// Runs a whole session; the number of step calls, or -1 when it did not end with 0.
int RunSession(const std::string& jobList, int16_t mode, const char* name) {
    char directory[128] = "\\MPF.DIR";
    int16_t line = 0;
    if (InterpretJob(&gService, 0, mode, jobList.c_str(), directory, name, &line) != JOB_DONE)
        return -1;
    int steps = 0;
    int16_t result = JOB_DONE;
    while (result == JOB_DONE) {
        result = InterpretJob(&gService, JOB_CALL_STEP, mode, "", directory, "", &line);
        ++steps;
    }
    return result == JOB_END ? steps : -1;
}

// The I/O floor: a plain read-line/write-line loop over the same file.
bool CopyLines(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    if (in == nullptr || out == nullptr)
        return false;
    char line[500];
    while (fgets(line, sizeof line, in) != nullptr)
        fputs(line, out);
    fclose(in);
    return fclose(out) == 0;
}

// The I/O floor of a session that writes a line for each line it reads: each line of the job
// list read with fgets, and the CommandFile line it makes, known beforehand, written with fputs,
// so that the floor writes exactly the bytes the session writes.
bool ReadLinesWriteCommands(const std::string& from, const std::vector<std::string>& commands,
                            const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    if (in == nullptr || out == nullptr)
        return false;
    char line[500];
    size_t next = 0;
    while (fgets(line, sizeof line, in) != nullptr && next < commands.size())
        fputs(commands[next++].c_str(), out);
    fclose(in);
    return fclose(out) == 0 && next == commands.size();
}

const std::string& ExplicitJobList() {
    static const std::string path = bench::WriteExplicitJobList("explicit.job", kJobListLines, 5);
    return path;
}

void BM_ExplicitLines(benchmark::State& state) {
    bench::UseSettings(true, false);
    const std::string& jobList = ExplicitJobList();
    for (auto _ : state) {
        if (RunSession(jobList, 0, "EXPLICIT") < 0)
            state.SkipWithError("the session did not end with 0");
    }
    state.SetItemsProcessed(state.iterations() * kJobListLines);
}
BENCHMARK(BM_ExplicitLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExplicitLines_IoFloor(benchmark::State& state) {
    const std::string& jobList = ExplicitJobList();
    for (auto _ : state) {
        if (!CopyLines(jobList, bench::PathIn("floor.out")))
            state.SkipWithError("copy failed");
    }
    state.SetItemsProcessed(state.iterations() * kJobListLines);
}
BENCHMARK(BM_ExplicitLines_IoFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CommandFile's bytes of the explicit job list, as one session writes them, a piece per job
// line: each "JOBLIST:" line with what follows it up to the next (the empty line that a comment's
// own line feed makes).
const std::vector<std::string>& ExplicitCommands() {
    static const std::vector<std::string> commands = [] {
        bench::UseSettings(true, false);
        std::vector<std::string> lines;
        if (RunSession(ExplicitJobList(), 0, "EXPLICIT") < 0)
            return lines;
        std::string text = whole_file::ReadOrEmpty(bench::PathIn("EXPLICIT.in"));
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find("\nJOBLIST:", start);
            end = end == std::string::npos ? text.size() : end + 1;
            lines.push_back(text.substr(start, end - start));
            start = end;
        }
        return lines;
    }();
    return commands;
}

void BM_ExplicitLines_SameBytesFloor(benchmark::State& state) {
    const std::string& jobList = ExplicitJobList();
    const std::vector<std::string>& commands = ExplicitCommands();
    for (auto _ : state) {
        if (commands.size() != size_t(kJobListLines) ||
            !ReadLinesWriteCommands(jobList, commands, bench::PathIn("floor.out")))
            state.SkipWithError("the floor did not write the session's lines");
    }
    state.SetItemsProcessed(state.iterations() * kJobListLines);
}
BENCHMARK(BM_ExplicitLines_SameBytesFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reference point for figure 1, not a baseline: a loop that does the least a one-pass pipeline
// does for this job list's two kinds of line and writes the session's bytes. The file is read and
// written in blocks of the stream's size, each line taken apart once, the program upper-cased and
// its separators noted in the same pass, the command line assembled in the output block. It
// knows none of the rules the session keeps (field limits, cuts, the other commands, wildcards,
// the fault seam, the observer), so its time is the lowest a pipeline could reach.
namespace bare {

constexpr size_t kBlock = platform::kStreamBufferSize;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool EndsToken(char c) {
    return IsBlank(c) || c == '\r' || c == '\n';
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}
bool HoldsMarker(const char* text, size_t length) {
    static const char* const kMarkers[] = {"WKS", "MPF", "SPF", "CUS", "CST"};
    for (size_t i = 0; i + 3 <= length; ++i) {
        for (const char* marker : kMarkers) {
            if (text[i] == marker[0] && text[i + 1] == marker[1] && text[i + 2] == marker[2])
                return true;
        }
    }
    return false;
}
char* Put(char* to, const char* text, size_t length) {
    memcpy(to, text, length);
    return to + length;
}

// "WORD /A[/B]/FILE [...] [#comment]" from p to the line feed at end[-1]; returns the end of
// the command line written at `to`, or null for a line of another form.
char* CommandLine(const char* p, const char* end, char* to) {
    while (IsBlank(*p))
        ++p;
    bool load = Upper(*p) == 'L';
    while (!EndsToken(*p))
        ++p;
    while (IsBlank(*p))
        ++p;
    to = Put(to, load ? "JOBLIST: LOAD " : "JOBLIST: COPY ", 14);
    char program[128];
    size_t length = 0;
    size_t separators[3] = {0, 0, 0};
    size_t count = 0;
    bool dots[3] = {false, false, false};
    for (; !EndsToken(*p) && *p != '#' && *p != ';' && *p != '('; ++p) {
        if (length == sizeof program)
            return nullptr;
        char c = Upper(*p);
        if (c == '/' && count < 3)
            separators[count++] = length;
        else if (c == '.' && count > 0)
            dots[count - 1] = true;
        program[length++] = c;
    }
    if (count < 2 || separators[0] != 0 || separators[1] < 2)
        return nullptr;
    size_t first = separators[1] - 1;
    *to++ = '\\';
    to = Put(to, program + 1, first);
    if (!dots[0] && HoldsMarker(program + 1, first))
        to = Put(to, ".DIR", 4);
    size_t file = separators[1] + 1;
    if (count == 3) {
        *to++ = '\\';
        to = Put(to, program + file, separators[2] - file);
        if (!dots[1])
            to = Put(to, ".WPD", 4);
        file = separators[2] + 1;
    }
    *to++ = '\\';
    to = Put(to, program + file, length - file);
    if (!load)
        to = Put(to, " -m", 3);
    const char* comment = static_cast<const char*>(memchr(p, '#', static_cast<size_t>(end - p)));
    if (load && comment != nullptr) {
        const char* stop = comment;
        while (*stop != '(' && *stop != ';' && *stop != '\r' && *stop != '\n')
            ++stop;
        to = Put(to, comment, static_cast<size_t>(stop - comment));
        to = Put(to, "\r\n", 2);  // the comment's own line feed
    }
    return Put(to, "\r\n", 2);
}

bool Run(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = in != nullptr ? fopen(to.c_str(), "wb") : nullptr;
    if (out == nullptr) {
        if (in != nullptr)
            fclose(in);
        return false;
    }
    setvbuf(in, nullptr, _IONBF, 0);
    setvbuf(out, nullptr, _IONBF, 0);
    static char input[kBlock];
    // Up to a block held, and one more command line: a comment as long as a block, the program
    // argument (at most 128 characters) and the fixed texts.
    static char output[2 * kBlock + 256];
    size_t held = 0;
    size_t written = 0;
    bool ok = true;
    for (size_t got; ok && (got = fread(input + held, 1, kBlock - held, in)) > 0;) {
        held += got;
        const char* line = input;
        const char* end = input + held;
        for (const char* feed; (feed = static_cast<const char*>(memchr(
                                    line, '\n', static_cast<size_t>(end - line)))) != nullptr;
             line = feed + 1) {
            char* lineEnd = CommandLine(line, feed + 1, output + written);
            if (lineEnd == nullptr) {
                ok = false;
                break;
            }
            written = static_cast<size_t>(lineEnd - output);
            if (written > kBlock) {
                ok = ok && fwrite(output, 1, written, out) == written;
                written = 0;
            }
        }
        held = static_cast<size_t>(end - line);
        memmove(input, line, held);
    }
    ok = ok && fwrite(output, 1, written, out) == written;
    fclose(in);
    return fclose(out) == 0 && ok;
}

}  // namespace bare

void BM_ExplicitLines_BareLoop(benchmark::State& state) {
    const std::string& jobList = ExplicitJobList();
    const std::vector<std::string>& commands = ExplicitCommands();
    std::string expected;
    for (const std::string& command : commands)
        expected += command;
    std::string out = bench::PathIn("bare.out");
    if (!bare::Run(jobList, out) || whole_file::ReadOrEmpty(out) != expected) {
        state.SkipWithError("the bare loop did not write the session's bytes");
        return;
    }
    for (auto _ : state) {
        if (!bare::Run(jobList, out))
            state.SkipWithError("the bare loop failed");
    }
    state.SetItemsProcessed(state.iterations() * kJobListLines);
}
BENCHMARK(BM_ExplicitLines_BareLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// Figure 2: 21 connected NCs, a COPY line with "*" (the form that addresses them all) and a
// listing of 10,000 programs.
void UseWildcardConfiguration() {
    bench::UseSettings(true, true);
    gConnectionList = ConnectionList{};
    for (int i = 0; i < kTargets; ++i)
        text::FormatBounded(gConnectionList.names[i], kNcNameFieldSize, "NC%02d", i + 1);
    gConnectionList.count = kTargets;
    gModuleSettings.ChannelTablePointer = nullptr;

    static bool written = false;
    if (written)
        return;
    std::string listing;
    char line[128];
    for (int i = 0; i < kListingLines; ++i) {
        snprintf(line, sizeof line, "\\MPF.DIR\\PART%05d.MPF - 2048 #listed %d\r\n", i, i);
        listing += line;
    }
    bench::WriteFile(bench::PathIn("job_tmp.in"), listing);
    bench::WriteFile(bench::PathIn("wildcard.job"), "COPY /MPF/*.MPF *\r\n");
    written = true;
}

// mode 0: LOAD/COPY commands from one listing; mode 3: UNLOAD commands, one listing per NC.
void BM_Wildcard(benchmark::State& state) {
    UseWildcardConfiguration();
    int16_t mode = static_cast<int16_t>(state.range(0));
    const char* name = mode == JOB_MODE_UNLOAD ? "WILDUNLOAD" : "WILDLOAD";
    for (auto _ : state) {
        if (RunSession(bench::PathIn("wildcard.job"), mode, name) < 0)
            state.SkipWithError("the session did not end with 0");
    }
    state.SetBytesProcessed(state.iterations() * bench::FileSize(bench::PathIn(name) + ".in"));
}
BENCHMARK(BM_Wildcard)->Arg(0)->Arg(JOB_MODE_UNLOAD)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor over the bytes a wildcard run writes: its own CommandFile, copied line by line.
void BM_Wildcard_IoFloor(benchmark::State& state) {
    UseWildcardConfiguration();
    int16_t mode = static_cast<int16_t>(state.range(0));
    const char* name = mode == JOB_MODE_UNLOAD ? "WILDUNLOAD" : "WILDLOAD";
    if (RunSession(bench::PathIn("wildcard.job"), mode, name) < 0)
        state.SkipWithError("the session did not end with 0");
    std::string written = bench::PathIn(name) + ".in";
    for (auto _ : state) {
        if (!CopyLines(written, bench::PathIn("floor.out")))
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * bench::FileSize(written));
}
BENCHMARK(BM_Wildcard_IoFloor)
    ->Arg(0)
    ->Arg(JOB_MODE_UNLOAD)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Figure 5: explicit LOAD, COPY and SELECT lines without tests; the heap allocations of the step
// calls alone (the open call opens the two files).
void BM_StepAllocations(benchmark::State& state) {
    bool machineSwitch = state.range(0) != 0;
    bench::UseSettings(true, machineSwitch);
    gConnectionList = ConnectionList{};
    gConnectionList.count = 2;
    text::CopyBounded(gConnectionList.names[0], "NC1");
    text::CopyBounded(gConnectionList.names[1], "NC2");
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "LOAD /MPF/P" + std::to_string(i) + ".MPF NC=NC1 #c\r\n";
        text += "COPY P" + std::to_string(i) + ".MPF * DISK\r\n";
        text += "SELECT /WKS/W/P" + std::to_string(i) + ".MPF CH=NC2,2 DISK #s\r\n";
    }
    std::string jobList = bench::PathIn("allocations.job");
    bench::WriteFile(jobList, text);

    uint64_t allocations = 0, firstStep = 0, steps = 0;
    for (auto _ : state) {
        char directory[128] = "\\MPF.DIR";
        int16_t line = 0;
        if (InterpretJob(nullptr, 0, JOB_MODE_SELECT, jobList.c_str(), directory, "ALLOC", &line) !=
            JOB_DONE) {
            state.SkipWithError("open failed");
            break;
        }
        int16_t result = JOB_DONE;
        for (bool first = true; result == JOB_DONE; first = false) {
            bench::StartCountingAllocations();
            result =
                InterpretJob(nullptr, JOB_CALL_STEP, JOB_MODE_SELECT, "", directory, "", &line);
            uint64_t counted = bench::StopCountingAllocations();
            allocations += counted;
            firstStep += first ? counted : 0;
            ++steps;
        }
        if (result != JOB_END)
            state.SkipWithError("the session did not end with 0");
    }
    state.counters["allocs_per_step"] = double(allocations) / double(steps);
    state.counters["allocs_after_first_step"] =
        double(allocations - firstStep) / double(steps - state.iterations());
}
BENCHMARK(BM_StepAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kFigures = [] {
    bench::AddFigure({"1. explicit LOAD/COPY, 100,000 lines / I/O floor",
                      "BM_ExplicitLines/real_time", "BM_ExplicitLines_IoFloor/real_time", 1.6});
    bench::AddFigure({"1. the same / a floor that writes the session's bytes",
                      "BM_ExplicitLines/real_time", "BM_ExplicitLines_SameBytesFloor/real_time",
                      1.0});
    bench::AddFigure({"1. a bare loop without the rules / the same floor",
                      "BM_ExplicitLines_BareLoop/real_time",
                      "BM_ExplicitLines_SameBytesFloor/real_time", 0});
    bench::AddFigure({"2. wildcard COPY, 10,000 listed x 21 NCs / I/O floor",
                      "BM_Wildcard/0/real_time", "BM_Wildcard_IoFloor/0/real_time", 1.2});
    bench::AddFigure({"2. wildcard UNLOAD, 10,000 listed x 21 NCs / I/O floor",
                      "BM_Wildcard/3/real_time", "BM_Wildcard_IoFloor/3/real_time", 1.2});
    return true;
}();

}  // namespace
