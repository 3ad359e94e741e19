// The interpretation session: open, step and close calls of InterpretJob and the line dispatcher.
#include "joblist/job_session.h"

#include "common/text.h"
#include "joblist/command_generators.h"
#include "joblist/fused_line.h"
#include "joblist/job_line.h"
#include "joblist/job_observer.h"

// Shared by the open, step and close calls, so a second open call replaces the running session.
JobSession gJobSession;

namespace {

// The upper limit for one step call; the host calls again to go on with the list.
constexpr int kLinesPerStep = 5;

void CloseSessionFiles() {
    gJobSession.jobList.Close();
    gJobSession.commandFile.Close();
}

// Leaves either both files open or neither: a failure after the job list is open closes it again,
// because StepSession takes an open job list as the sign of a running session.
int16_t OpenSession(int16_t callType, const char* jobListPath, const char* commandFileName) {
    CloseSessionFiles();  // an open call during a session starts over; nothing leaks
    gFusedLines.handled = 0;
    if (!gJobSession.jobList.Open(jobListPath, platform::StreamMode::ReadText)) {
        return JOB_JOBLIST_UNOPENABLE;
    }
    // The remaining open call type appends to the path already stored in the session, so an
    // earlier open must have built it.
    bool newPath = callType <= JOB_CALL_OPEN_WRITE_MAX || callType == JOB_CALL_APPEND_NEW;
    if (newPath && !BuildCommandFilePath(commandFileName, gJobSession.commandFilePath)) {
        gJobSession.jobList.Close();
        return JOB_COMMANDFILE_UNOPENABLE;
    }
    platform::StreamMode mode = callType <= JOB_CALL_OPEN_WRITE_MAX
                                    ? platform::StreamMode::WriteText
                                    : platform::StreamMode::AppendText;
    if (!gJobSession.commandFile.Open(gJobSession.commandFilePath, mode)) {
        gJobSession.jobList.Close();
        return JOB_COMMANDFILE_UNOPENABLE;
    }
    gJobSession.lineCounter = 0;
    return JOB_DONE;
}

// Returns the result of the last line handled, or the code that ended the run. Once a run has
// ended both files are closed, so a further step gives JOB_CLOSED.
int16_t StepSession(HostFileService* service, int16_t mode, char* defaultDirectory) {
    if (!gJobSession.jobList.IsOpen())
        return JOB_CLOSED;
    platform::Stream& commandFile = gJobSession.commandFile;
    const bool fused = FusedLinesApply(service, mode);
    int16_t result = JOB_DONE;
    for (int handled = 0; handled < kLinesPerStep; ++handled) {
        // Fused lines count toward the same limit. If 3 are taken first, handled is 3 and the line
        // read below makes it 4; the next round then asks for 1 at most.
        if (fused) {
            int taken = HandleFusedLines(gJobSession.jobList, commandFile, mode, defaultDirectory,
                                         kLinesPerStep - handled);
            gJobSession.lineCounter = static_cast<int16_t>(gJobSession.lineCounter + taken);
            handled += taken;
            if (taken > 0) {
                result = JOB_DONE;
                // The last line taken could not be written.
                if (commandFile.HasError()) {
                    CloseSessionFiles();
                    return JOB_COMMANDFILE_UNOPENABLE;
                }
            }
            // Without this break a sixth line would be read after five fused ones.
            if (handled == kLinesPerStep)
                break;
        }
        // A line for the passes, or one that crossed the end of the read buffer.
        char line[kJobLineBufferSize];
        size_t length;
        // No further line: the run ends here with the CommandFile's final state, not with the last
        // line's result.
        if (!gJobSession.jobList.ReadLine(line, sizeof line, &length))
            return FinishCommandFile(gJobSession.jobList, commandFile);
        // Counted before handling, so a line that ends the run is the one whose number the caller
        // gets.
        ++gJobSession.lineCounter;
        // Reported before handling, since the split writes terminators into this buffer.
        if (gJobObserver != nullptr)
            gJobObserver->LineRead(gJobSession.lineCounter, line, length);
        if (fused && HandleFusedCopy(line, length, commandFile, mode, defaultDirectory))
            result = JOB_DONE;
        else
            result = DispatchJobLine(line, service, mode, defaultDirectory);
        // A negative code from the line itself is kept; the stream's error replaces other results.
        if (result >= 0 && commandFile.HasError())
            result = JOB_COMMANDFILE_UNOPENABLE;
        if (gJobObserver != nullptr)
            gJobObserver->LineDone(result);
        if (result < 0) {
            CloseSessionFiles();
            return result;
        }
    }
    return result;
}

}  // namespace

int16_t FinishCommandFile(platform::Stream& jobList, platform::Stream& commandFile) {
    // Flushed first, so that the length includes buffered text and a late write error shows. The
    // length has to be read before the stream is closed.
    bool written = commandFile.Flush() && !commandFile.HasError();
    int64_t length = commandFile.Length();
    jobList.Close();
    // Close stands on the left so that it runs even when an earlier write failed.
    written = commandFile.Close() && written;
    if (!written)
        return JOB_COMMANDFILE_UNOPENABLE;
    return length != 0 ? JOB_END : JOB_END_EMPTY;
}

bool BuildCommandFilePath(const char* commandFileName, char* path) {
    return FormCommandFilePath(gModuleSettings.TempDirectory, commandFileName, path);
}

bool FormCommandFilePath(const char* tempDirectory, const char* commandFileName, char* path) {
    // Built in a local buffer, so a name that does not fit leaves the caller's path as it was.
    // With a directory of 100 characters, a name of 23 just fits (100 + 1 + 23 + 3 = 127).
    char built[kPathFieldSize];
    if (!text::FormatBounded(built, sizeof built, "%s\\%s.in", tempDirectory, commandFileName))
        return false;
    text::CopyBounded(path, kPathFieldSize, built);
    return true;
}

int16_t DispatchJobLine(char* line, HostFileService* service, int16_t mode,
                        char* defaultDirectory) {
    JobLine jobLine;
    CommandKind kind;
    int16_t parsed = ParseJobLine(line, &jobLine, &kind);
    // A line without tokens returns JOB_DONE here and writes nothing; past this point kind is
    // LOAD, COPY or SELECT.
    if (parsed != JOB_DONE || kind == kNoCommand)
        return parsed;
    if (jobLine.textAfterTokens)
        ObserveNote(LineNote::kTextAfterTokens);
    // Left out with JOB_DONE, so the run goes on with the next line.
    if (kind == kSelectCommand && mode != JOB_MODE_SELECT) {
        ObserveNote(LineNote::kSelectOutsideSelectMode);
        return JOB_DONE;
    }

    platform::Stream& out = gJobSession.commandFile;
    if (kind == kSelectCommand) {
        return WriteSelectCommand(out, service, jobLine.programArgument, jobLine.channelArgument,
                                  defaultDirectory, jobLine.extraArgument, jobLine.comment);
    }
    // A token the line does not reach is an empty string, not null, so its first character can be
    // tested directly.
    if (jobLine.extraArgument[0] != '\0')
        ObserveNote(LineNote::kExtraArgumentIgnored);
    if (mode == JOB_MODE_UNLOAD) {
        return WriteUnloadCommands(out, service, kind, jobLine.programArgument,
                                   jobLine.channelArgument, defaultDirectory, jobLine.comment);
    }
    // Reached in any mode but unload, so LOAD and COPY lines are written in a select run too.
    return WriteLoadCopyCommands(out, service, kind, jobLine.programArgument,
                                 jobLine.channelArgument, defaultDirectory, jobLine.comment);
}

int16_t RunInterpretJob(HostFileService* service, int16_t callType, int16_t mode,
                        const char* jobListPath, char* defaultDirectory,
                        const char* commandFileName, int16_t* lineNumber) {
    int16_t result;
    // Call types above the open range other than JOB_CALL_STEP close the session.
    if (callType <= JOB_CALL_OPEN_MAX) {
        result = OpenSession(callType, jobListPath, commandFileName);
    } else if (callType == JOB_CALL_STEP) {
        result = StepSession(service, mode, defaultDirectory);
    } else {
        CloseSessionFiles();
        result = JOB_CLOSED;
    }
    // Filled in after closing as well, because closing the files leaves the counter alone.
    if (lineNumber != nullptr)
        *lineNumber = gJobSession.lineCounter;
    return result;
}
