// Fuzz target: a whole interpretation session through the core entry points, then a select scan
// over the same job list, with a file service that lists fuzzed programs and an optional fault
// of the stream layer.
// Input: six header bytes (flags, open call type, mode, fault operation, fault call, existence
// answers), the default directory and the CommandFile name as lines, the job list up to a line
// "@@", then the lines the file service writes into the ListingFile.
#include <memory>
#include <vector>

#include "channels/channel_types.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "fuzzed_file_service.h"
#include "joblist/job_session.h"
#include "joblist/select_scan.h"
#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/posix/posix_seams.h"
#include "platform/stream.h"
#include "settings/settings.h"

namespace {

namespace faults = platform::faults;

// Bits of the first header byte. They are independent, so one input can combine them, for example
// kInjectFault with kRunScan. kCloseEarly shows only when the first step of an opened session
// returns JOB_DONE.
enum Flags : uint8_t {
    kSkipExistenceCheck = 1 << 0,
    kMachineSwitch = 1 << 1,
    kPublishTable = 1 << 2,
    kNoService = 1 << 3,
    kPreviousCommandFile = 1 << 4,
    kCloseEarly = 1 << 5,
    kInjectFault = 1 << 6,
    kRunScan = 1 << 7,
};

// The tables are rebuilt for each input whether or not they are published; the flag decides only
// if the settings point to them.
void PublishChannelTable(bool publish) {
    gChannelTable = ChannelTable{};
    gChannelTable.menuActive = 1;
    gChannelTable.setCount = 2;
    ChannelSet& first = gChannelTable.sets[0];
    text::CopyBounded(first.name, "SET1");
    first.channelCount = 3;
    const char* channels[][2] = {{"CH1", "NC1"}, {"CH2", "NC2"}, {"CH3", "NC3"}};
    for (int c = 0; c < 3; ++c) {
        text::CopyBounded(first.channels[c].name, channels[c][0]);
        text::CopyBounded(first.channels[c].ncName, channels[c][1]);
        first.channels[c].chanNum = static_cast<uint8_t>(c + 1);
    }
    first.channels[2].isAGap = 1;
    ChannelSet& second = gChannelTable.sets[1];
    text::CopyBounded(second.name, "SET2");
    second.channelCount = 1;
    text::CopyBounded(second.channels[0].name, "CH4");
    // Matches the NC1 of the first set except for case, so a comparison that respects case and one
    // that ignores it give different results here.
    text::CopyBounded(second.channels[0].ncName, "nc1");
    second.channels[0].chanNum = 4;
    gConnectionList = ConnectionList{};
    gConnectionList.count = 3;
    for (int i = 0; i < 3; ++i)
        text::FormatBounded(gConnectionList.names[i], kNcNameFieldSize, "NC%d", i + 1);
    gModuleSettings.ChannelTablePointer = publish ? &gChannelTable : nullptr;
}

// Only letters, digits and "_" reach the file system: a fuzzed name must not leave the folder.
std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        // Dots are replaced too, unlike letters and digits: "a.b\c" becomes "a_b_c", so neither
        // ".." nor a separator survives. An empty name stays empty.
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        safe += plain ? c : '_';
    }
    return safe;
}

// The block is writable because the library takes the directory as a plain char pointer. It has no
// spare byte, so an access past the terminator leaves the allocation.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// The second half is a numeric range, so it relies on the order of the result codes: any value
// from JOB_END_EMPTY up to JOB_COMMANDFILE_UNOPENABLE passes, including one added between them
// later.
bool IsStepResult(int16_t result) {
    return result == JOB_DONE || result == JOB_END ||
           (result <= JOB_COMMANDFILE_UNOPENABLE && result >= JOB_END_EMPTY);
}

// Every line that the library writes is a "JOBLIST: " command ended by CR LF, or the empty line
// that follows a command whose comment ran to the end of its job line (with its line feed).
void CheckCommandFile(const std::string& path) {
    std::string content = fuzzing::ReadWholeFile(path);
    size_t start = 0;
    while (start < content.size()) {
        // Only CR LF ends a line, so a lone line feed stays part of it. Text after the last CR LF
        // fails the check, while an empty file passes because the loop never runs.
        size_t end = content.find("\r\n", start);
        bool wellFormed = end != std::string::npos &&
                          (end == start || content.compare(start, 9, "JOBLIST: ") == 0);
        if (!wellFormed)
            fprintf(stderr, "CommandFile:\n%s\n", content.c_str());
        FUZZ_CHECK(wellFormed);
        start = end + 2;
    }
}

struct Run {
    uint8_t flags;
    int16_t callType;
    int16_t mode;
    bool faultInjected;
    int openBefore;
};

// Opens a session with the fuzzed call type, then steps it until a result other than JOB_DONE.
// Each way out compares the open streams with the count taken before the call, so a leak shows on
// failed opens as well as on finished sessions.
void RunSession(const Run& run, HostFileService* service, const std::string& jobListPath,
                char* defaultDirectory, const std::string& name) {
    // Starts at a value the checks below reject, so a call that leaves the line counter unset is
    // noticed.
    int16_t line = -1;
    int16_t result = RunInterpretJob(service, run.callType, run.mode, jobListPath.c_str(),
                                     defaultDirectory, name.c_str(), &line);
    if (run.callType > JOB_CALL_OPEN_MAX) {
        // A step with no session open, or a close: nothing to act on.
        FUZZ_CHECK(result == JOB_CLOSED && line == 0);
        FUZZ_CHECK(faults::OpenStreamCount() == run.openBefore);
        return;
    }
    FUZZ_CHECK(result == JOB_DONE || result == JOB_JOBLIST_UNOPENABLE ||
               result == JOB_COMMANDFILE_UNOPENABLE);
    if (result != JOB_DONE) {
        FUZZ_CHECK(faults::OpenStreamCount() == run.openBefore);
        return;
    }
    FUZZ_CHECK(line == 0);
    for (int step = 0; result == JOB_DONE; ++step) {
        // Closes on the second pass, after one complete step, so the session still has its files
        // in use. The break leads to the stream check after the loop.
        if ((run.flags & kCloseEarly) != 0 && step == 1) {
            result = RunInterpretJob(service, 11, run.mode, "", defaultDirectory, "", &line);
            FUZZ_CHECK(result == JOB_CLOSED);
            break;
        }
        int16_t before = line;
        result = RunInterpretJob(service, JOB_CALL_STEP, run.mode, "", defaultDirectory, "", &line);
        FUZZ_CHECK(IsStepResult(result));
        // The cast keeps the difference right if the 16-bit counter wraps: from 32765 to -32766 is
        // -65531, which becomes 5.
        int16_t handled = static_cast<int16_t>(line - before);
        // A step that returns JOB_DONE has handled a full batch of five lines; one that meets the
        // end has handled fewer. Counter values 0, 5, 10, 12 therefore fit two JOB_DONE steps and
        // a final one of two lines. This progress is also what ends the loop.
        if (result == JOB_DONE)
            FUZZ_CHECK(handled == 5);
        else if (result == JOB_END || result == JOB_END_EMPTY)
            FUZZ_CHECK(handled >= 0 && handled <= 4);
        else if (result == JOB_COMMANDFILE_UNOPENABLE)  // a line, or the end, could not be written
            FUZZ_CHECK(handled >= 0 && handled <= 5);
        else
            FUZZ_CHECK(handled >= 1 && handled <= 5);
    }
    // Whatever ended the session, nothing is left open.
    FUZZ_CHECK(faults::OpenStreamCount() == run.openBefore);
}

void RunScan(const Run& run, const std::string& jobListPath, const std::string& directory,
             const std::string& name) {
    // A new copy of the original text, since the session was given its own writable copy and may
    // have changed it.
    std::unique_ptr<char[]> workpieceDirectory = ExactCopy(directory);
    int16_t line = -1;
    int16_t result =
        RunSelectScan(jobListPath.c_str(), workpieceDirectory.get(), name.c_str(), &line);
    // Never 1: the scan does its whole work in one call.
    FUZZ_CHECK(result == JOB_END || (result <= JOB_JOBLIST_UNOPENABLE && result >= JOB_END_EMPTY));
    FUZZ_CHECK(faults::OpenStreamCount() == run.openBefore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzzing::ScratchFolder::Path();
    fuzzing::InputReader input(data, size);
    Run run = {};
    run.flags = input.TakeByte();
    run.callType = static_cast<int8_t>(input.TakeByte());
    run.mode = static_cast<int8_t>(input.TakeByte());
    uint8_t faultOperation = input.TakeByte();
    uint8_t faultCall = input.TakeByte();
    uint8_t answers = input.TakeByte();
    std::string defaultDirectory = input.TakeLine();
    std::string name = SafeFileName(input.TakeLine());
    std::string jobList = input.TakeUntil("\n@@\n");
    std::string listing = input.TakeRest();

    gModuleSettings = ModuleSettings{};
    gModuleSettings.SkipExistenceCheck = (run.flags & kSkipExistenceCheck) != 0 ? 1 : 0;
    gModuleSettings.MachineSwitchMode = (run.flags & kMachineSwitch) != 0 ? 1 : 0;
    text::CopyBounded(gModuleSettings.TempDirectory, folder.c_str());
    text::FormatBounded(gModuleSettings.ListingFilePath, kPathFieldSize, "%s\\job_tmp.in",
                        folder.c_str());
    PublishChannelTable((run.flags & kPublishTable) != 0);

    // The session state left by an earlier call: a CommandFile path an append call may use.
    RunInterpretJob(nullptr, 11, 0, "", nullptr, "", nullptr);
    std::string previous = folder + "/PREV.in";
    text::FormatBounded(gJobSession.commandFilePath, kPathFieldSize, "%s\\PREV.in", folder.c_str());
    gJobSession.lineCounter = 0;
    if ((run.flags & kPreviousCommandFile) != 0)
        fuzzing::WriteWholeFile(previous, "JOBLIST: LOAD \\MPF.DIR\\OLD.MPF\r\n");
    else
        remove(previous.c_str());
    std::string jobListPath = folder + "/fuzz.job";
    fuzzing::WriteWholeFile(jobListPath, jobList);

    faults::Reset();
    run.openBefore = faults::OpenStreamCount();
    run.faultInjected = (run.flags & kInjectFault) != 0;
    if (run.faultInjected) {
        auto operation =
            static_cast<platform::FaultOperation>(faultOperation % platform::kStreamOperationCount);
        faults::FailNth(operation, 1 + faultCall % 16, (faultCall & 0x80) != 0);
    }

    fuzzing::FuzzedFileService fileService(answers, listing);
    HostFileService* service = (run.flags & kNoService) != 0 ? nullptr : &fileService;
    std::unique_ptr<char[]> directory = ExactCopy(defaultDirectory);
    RunSession(run, service, jobListPath, directory.get(), name);
    if (!run.faultInjected && gJobSession.commandFilePath[0] != '\0') {
        char native[4096];
        platform::ToNativePath(gJobSession.commandFilePath, native, sizeof native);
        CheckCommandFile(native);
    }
    if ((run.flags & kRunScan) != 0)
        RunScan(run, jobListPath, defaultDirectory, name);
    faults::Reset();

    if (gJobSession.commandFilePath[0] != '\0') {
        char native[4096];
        platform::ToNativePath(gJobSession.commandFilePath, native, sizeof native);
        remove(native);
    }
    return 0;
}
