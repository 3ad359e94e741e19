// The library's exports: thin stdcall shims over the core, nothing more.
#include "joblist.h"

#include "joblist/job_session.h"
#include "joblist/select_scan.h"
#include "merge/subprogram_merge.h"
#include "module/startup.h"
#include "platform/library_hooks.h"
#include "platform/platform.h"

namespace {

// A null text from the host is read as an empty one: a missing argument must give a result code,
// not take the host's process down.
const char* TextOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

void platform::OnLibraryLoad() {
    ModuleStartup();
}
void platform::OnLibraryUnload() {
    ModuleShutdown();
}

extern "C" {

JOBLIST_EXPORT int16_t JOBLIST_CALL InterpretJob(HostFileService* service, int16_t callType,
                                                 int16_t mode, const char* jobListPath,
                                                 char* defaultDirectory,
                                                 const char* commandFileName, int16_t* lineNumber) {
    char noDirectory[1] = "";
    return RunInterpretJob(service, callType, mode, TextOrEmpty(jobListPath),
                           defaultDirectory != nullptr ? defaultDirectory : noDirectory,
                           TextOrEmpty(commandFileName), lineNumber);
}

JOBLIST_EXPORT int16_t JOBLIST_CALL ScanJobForSelects(const char* jobListPath,
                                                      char* workpieceDirectory,
                                                      const char* commandFileName,
                                                      int16_t* lineNumber) {
    char noDirectory[1] = "";
    return RunSelectScan(TextOrEmpty(jobListPath),
                         workpieceDirectory != nullptr ? workpieceDirectory : noDirectory,
                         TextOrEmpty(commandFileName), lineNumber);
}

JOBLIST_EXPORT int16_t JOBLIST_CALL WpSavMergeFiles(const char* path) {
    return MergeSubprogram(path);
}

JOBLIST_EXPORT void JOBLIST_CALL DO_INT3(void) {
    platform::Breakpoint();
}

}  // extern "C"
