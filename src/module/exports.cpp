// The library's exports: thin stdcall shims over the core, nothing more.
#include "joblist.h"

#include "joblist/job_session.h"
#include "merge/subprogram_merge.h"
#include "platform/platform.h"

extern "C" {

JOBLIST_EXPORT int16_t JOBLIST_CALL InterpretJob(HostFileService* service, int16_t callType,
                                                 int16_t mode, const char* jobListPath,
                                                 char* defaultDirectory,
                                                 const char* commandFileName, int16_t* lineNumber) {
    return RunInterpretJob(service, callType, mode, jobListPath, defaultDirectory, commandFileName,
                           lineNumber);
}

JOBLIST_EXPORT int16_t JOBLIST_CALL ScanJobForSelects(const char* jobListPath,
                                                      char* workpieceDirectory,
                                                      const char* commandFileName,
                                                      int16_t* lineNumber) {
    return RunSelectScan(jobListPath, workpieceDirectory, commandFileName, lineNumber);
}

JOBLIST_EXPORT int16_t JOBLIST_CALL WpSavMergeFiles(const char* path) {
    return MergeSubprogram(path);
}

JOBLIST_EXPORT void JOBLIST_CALL DO_INT3(void) {
    platform::Breakpoint();
}

}  // extern "C"
