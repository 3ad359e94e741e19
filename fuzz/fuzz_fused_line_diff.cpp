// Fuzz target: the fused path of the common line shape (joblist/fused_line.h) against the passes.
// Each input runs one whole InterpretJob session twice, with the fused path on and off, over the
// same job list, settings, file service and fault plan, and aborts on the first difference in
// what a host or a later run could see: each call's result and line number, the CommandFile's
// bytes, the default directory's bytes, the fault seam's counts of every operation and the
// streams left open.
// Input: six header bytes (flags, mode, fault operation, fault call, repetitions, padding), the
// default directory as a line ("|" stands for a line feed in it), the job list up to a line
// "@@", then the lines the file service writes into the ListingFile. The job list is the fuzzed
// text written `repetitions` times after a comment line of `padding` characters, so that its
// lines meet the end of the stream's read buffer, and its command lines the end of the write
// buffer, at every offset.
#include <array>
#include <memory>
#include <vector>

#include "channels/channel_types.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "fuzzed_file_service.h"
#include "joblist/fused_line.h"
#include "joblist/job_session.h"
#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "settings/settings.h"

namespace {

namespace faults = platform::faults;

enum Flags : uint8_t {
    kSkipExistenceCheck = 1 << 0,
    kMachineSwitch = 1 << 1,
    kNoService = 1 << 2,
    kInjectFault = 1 << 3,
    kCrash = 1 << 4,   // with kInjectFault: the process dies after that many stream operations
    kAppend = 1 << 5,  // open call type 6, appending to a CommandFile that holds a line
    kLineFeedsInDirectory = 1 << 6,
};

struct Setup {
    uint8_t flags;
    int16_t mode;
    uint8_t faultOperation;
    uint8_t faultCall;
    std::string directory;
    std::string jobListPath;
    std::string listing;
    uint8_t answers;
};

// What a host, or the next run, can tell of a session.
struct Outcome {
    std::vector<std::array<int16_t, 2>> calls;  // result and line number of each call
    std::string commandFile;
    std::string directory;
    std::array<int, platform::kStreamOperationCount> operations;
    int totalOperations;
    int openStreams;
    int32_t fusedLines;

    bool operator==(const Outcome& other) const {
        return calls == other.calls && commandFile == other.commandFile &&
               directory == other.directory && operations == other.operations &&
               totalOperations == other.totalOperations && openStreams == other.openStreams;
    }
};

std::string CommandFileOnDisk() {
    char native[4096];
    platform::ToNativePath(gJobSession.commandFilePath, native, sizeof native);
    return native;
}

Outcome RunSession(const Setup& setup, bool fused) {
    const std::string& folder = fuzzing::ScratchFolder::Path();
    gModuleSettings = ModuleSettings{};
    gModuleSettings.SkipExistenceCheck = (setup.flags & kSkipExistenceCheck) != 0 ? 1 : 0;
    gModuleSettings.MachineSwitchMode = (setup.flags & kMachineSwitch) != 0 ? 1 : 0;
    text::CopyBounded(gModuleSettings.TempDirectory, folder.c_str());
    text::FormatBounded(gModuleSettings.ListingFilePath, kPathFieldSize, "%s\\job_tmp.in",
                        folder.c_str());
    gConnectionList = ConnectionList{};
    gConnectionList.count = 2;
    text::CopyBounded(gConnectionList.names[0], "NC1");
    text::CopyBounded(gConnectionList.names[1], "NC2");
    gModuleSettings.ChannelTablePointer = nullptr;

    RunInterpretJob(nullptr, 11, 0, "", nullptr, "", nullptr);
    gJobSession.lineCounter = 0;  // what a failed open call hands back
    bool append = (setup.flags & kAppend) != 0;
    std::string commandFile = folder + "/FUSED.in";
    if (append)
        fuzzing::WriteWholeFile(commandFile, "JOBLIST: LOAD \\MPF.DIR\\OLD.MPF\r\n");
    else
        remove(commandFile.c_str());

    faults::Reset();
    Outcome outcome{};
    outcome.openStreams = faults::OpenStreamCount();
    if ((setup.flags & kInjectFault) != 0) {
        if ((setup.flags & kCrash) != 0) {
            faults::CrashAfter(2 * setup.faultCall);
        } else {
            auto operation = static_cast<platform::FaultOperation>(setup.faultOperation %
                                                                   platform::kStreamOperationCount);
            faults::FailNth(operation, 1 + (setup.faultCall & 0x7F), (setup.faultCall & 0x80) != 0);
        }
    }
    gFusedLines.enabled = fused;

    fuzzing::FuzzedFileService fileService(setup.answers, setup.listing);
    HostFileService* service = (setup.flags & kNoService) != 0 ? nullptr : &fileService;
    // The host's buffer exactly as long as its text, so a read past it is a finding.
    std::unique_ptr<char[]> directory(new char[setup.directory.size() + 1]);
    memcpy(directory.get(), setup.directory.c_str(), setup.directory.size() + 1);

    int16_t line = -1;
    int16_t result = RunInterpretJob(service, append ? 6 : 0, setup.mode, setup.jobListPath.c_str(),
                                     directory.get(), "FUSED", &line);
    outcome.calls.push_back({result, line});
    while (result == JOB_DONE) {
        result =
            RunInterpretJob(service, JOB_CALL_STEP, setup.mode, "", directory.get(), "", &line);
        outcome.calls.push_back({result, line});
    }
    outcome.commandFile = fuzzing::ReadWholeFile(CommandFileOnDisk());
    outcome.directory = std::string(directory.get(), setup.directory.size());
    for (int i = 0; i < platform::kStreamOperationCount; ++i)
        outcome.operations[i] = faults::OperationCount(static_cast<platform::FaultOperation>(i));
    outcome.totalOperations = faults::TotalOperationCount();
    outcome.openStreams -= faults::OpenStreamCount();
    outcome.fusedLines = gFusedLines.handled;
    faults::Reset();
    gFusedLines.enabled = true;
    remove(CommandFileOnDisk().c_str());
    return outcome;
}

void Report(const char* what, const Outcome& outcome) {
    fprintf(stderr, "%s: %zu calls, last %d at line %d; %zu bytes written, %d fused lines\n", what,
            outcome.calls.size(), outcome.calls.back()[0], outcome.calls.back()[1],
            outcome.commandFile.size(), outcome.fusedLines);
    fprintf(stderr, "%s\n", outcome.commandFile.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzzing::ScratchFolder::Path();
    fuzzing::InputReader input(data, size);
    Setup setup{};
    setup.flags = input.TakeByte();
    setup.mode = static_cast<int8_t>(input.TakeByte());
    setup.faultOperation = input.TakeByte();
    setup.faultCall = input.TakeByte();
    int repetitions = 1 + input.TakeByte();
    size_t padding = input.TakeByte();
    setup.answers = static_cast<uint8_t>(setup.faultOperation ^ setup.faultCall);
    setup.directory = input.TakeLine();
    if ((setup.flags & kLineFeedsInDirectory) != 0) {
        for (char& c : setup.directory)
            c = c == '|' ? '\n' : c;
    }
    std::string text = input.TakeUntil("\n@@\n");
    setup.listing = input.TakeRest();

    std::string jobList = "#" + std::string(padding, '-') + "\n";
    for (int i = 0; i < repetitions; ++i)
        jobList += text;
    setup.jobListPath = folder + "/fused.job";
    fuzzing::WriteWholeFile(setup.jobListPath, jobList);

    Outcome fused = RunSession(setup, true);
    Outcome passes = RunSession(setup, false);
    FUZZ_CHECK(passes.fusedLines == 0);
    if (!(fused == passes)) {
        Report("fused", fused);
        Report("passes", passes);
    }
    FUZZ_CHECK(fused == passes);
    FUZZ_CHECK(fused.openStreams == 0);
    return 0;
}
