// The select scan: the SELECT commands of one workpiece directory, in one call, into a new
// CommandFile that shares the interpretation session's handle and path.
#include <cstring>

#include "channels/channel_resolution.h"
#include "common/text.h"
#include "joblist/command_line.h"
#include "joblist/job_line.h"
#include "joblist/job_observer.h"
#include "joblist/job_session.h"
#include "joblist/program_path.h"
#include "joblist/select_scan.h"

// Reads a job list line by line and writes a SELECT command for each SELECT line whose program
// resolves into the given directory. RunSelectScan opens both files, ScanAllLines passes each line
// to ScanJobLine, and FinishScan closes both and settles the result. The job list and line counter
// live in gSelectScan, but commands go through gJobSession.commandFile, so ScanJobLine needs that
// stream open. Unlike WriteSelectCommand, it tests neither channel nor program for existence.
SelectScanState gSelectScan;

namespace {

constexpr size_t kMaxWorkpieceDirectoryLength = kPathFieldSize - 1;

// The end of the job list or the first failing line: both files are closed; a CommandFile that
// could not be written completely outweighs the line's result.
int16_t FinishScan(int16_t running) {
    int16_t end = FinishCommandFile(gSelectScan.jobList, gJobSession.commandFile);
    // With running at JOB_DONE the whole list was read, so end tells whether any command was
    // written.
    if (end == JOB_COMMANDFILE_UNOPENABLE || running == JOB_DONE)
        return end;
    return running;
}

int16_t ScanAllLines(char* workpieceDirectory) {
    int16_t running = JOB_DONE;
    char line[kJobLineBufferSize];
    size_t length;
    // The result is tested before the next read, so after a failing line the counter still holds
    // that line's number.
    while (running == JOB_DONE && gSelectScan.jobList.ReadLine(line, sizeof line, &length)) {
        ++gSelectScan.lineCounter;
        if (gJobObserver != nullptr)
            gJobObserver->LineRead(gSelectScan.lineCounter, line, length);
        running = ScanJobLine(line, workpieceDirectory);
        if (gJobObserver != nullptr)
            gJobObserver->LineDone(running);
    }
    return running;
}

void WriteScanCommand(int32_t channelNumber, const char* ncName, const ProgramPath& path,
                      const char* comment) {
    CommandSuffixes suffixes;
    // A command carries either the NC name or the comment, never both.
    if (MachineSwitchOn()) {
        suffixes.ncName = ncName[0] != '\0' ? ncName : nullptr;
    } else {
        suffixes.comment = comment;
    }
    // A failed write is not reported here; it surfaces when FinishCommandFile closes the file.
    WriteSelectCommandLine(gJobSession.commandFile, channelNumber, DirectoryPieceOf(path),
                           FilePieceOf(path), suffixes);
}

int16_t ScanSelectLine(JobLine& jobLine, char* workpieceDirectory) {
    char ncName[kNcNameFieldSize] = "";
    int32_t channelNumber = 0;
    if (ResolveSelectChannel(jobLine.channelArgument, ncName, &channelNumber) != JOB_DONE)
        return JOB_BAD_CHANNEL;
    if (gJobObserver != nullptr)
        gJobObserver->SelectChannel(ncName, channelNumber);
    if (HoldsWildcard(jobLine.programArgument))
        return JOB_BAD_ARGUMENT;
    // A directory that no directory part can equal would let every line through unmatched.
    if (strlen(workpieceDirectory) > kMaxWorkpieceDirectoryLength)
        return JOB_BAD_ARGUMENT;
    ProgramPath path;
    // A bare name takes workpieceDirectory itself, upper-cased in place, as its directory part and
    // so passes the comparison below. "/WKS/SHAFT/SHAFT.MPF" gives "\WKS.DIR\SHAFT.WPD", so the
    // caller must pass the directory in that canonical form.
    if (ResolveProgramPath(jobLine.programArgument, workpieceDirectory, &path) != JOB_DONE)
        return JOB_BAD_ARGUMENT;
    if (gJobObserver != nullptr)
        gJobObserver->ProgramResolved(path);
    if (!text::EqualsIgnoreCase(path.directoryPart, workpieceDirectory)) {
        ObserveNote(LineNote::kOtherWorkpiece);
        // Another workpiece's line is no error: JOB_DONE keeps the loop going.
        return JOB_DONE;
    }
    WriteScanCommand(channelNumber, ncName, path, jobLine.comment);
    return JOB_DONE;
}

}  // namespace

int16_t ScanJobLine(char* line, char* workpieceDirectory) {
    JobLine jobLine;
    CommandKind kind;
    int16_t parsed = ParseJobLine(line, &jobLine, &kind);
    if (parsed != JOB_DONE || kind == kNoCommand)
        return parsed;
    if (kind != kSelectCommand) {
        ObserveNote(LineNote::kNotScanned);
        return JOB_DONE;
    }
    return ScanSelectLine(jobLine, workpieceDirectory);
}

int16_t RunSelectScan(const char* jobListPath, char* workpieceDirectory,
                      const char* commandFileName, int16_t* lineNumber) {
    int16_t result = JOB_DONE;
    // The job list is opened first, so a missing one leaves an existing CommandFile untouched.
    if (!gSelectScan.jobList.Open(jobListPath, platform::StreamMode::ReadText)) {
        result = JOB_JOBLIST_UNOPENABLE;
    } else if (!BuildCommandFilePath(commandFileName, gJobSession.commandFilePath) ||
               !gJobSession.commandFile.Open(gJobSession.commandFilePath,
                                             platform::StreamMode::WriteText)) {
        // FinishScan is not reached on this path, so the job list is closed here.
        gSelectScan.jobList.Close();
        result = JOB_COMMANDFILE_UNOPENABLE;
    } else {
        gSelectScan.lineCounter = 0;
        result = FinishScan(ScanAllLines(workpieceDirectory));
    }
    if (lineNumber != nullptr)
        *lineNumber = gSelectScan.lineCounter;
    return result;
}
