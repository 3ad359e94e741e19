/* What a Microsoft compiler makes of the declarations of joblist.h (stdcall, C names), built with
 * clang for the MSVC target and linked with lld-link against joblist.lib: one call with
 * __declspec(dllimport) (through __imp__...), the others through the library's thunks. */
typedef short int16_t;
int16_t __stdcall InterpretJob(void* service, int16_t callType, int16_t mode, const char* jobList,
                               char* defaultDirectory, const char* commandFile,
                               int16_t* lineNumber);
int16_t __stdcall ScanJobForSelects(const char* jobList, char* workpiece, const char* commandFile,
                                    int16_t* lineNumber);
__declspec(dllimport) int16_t __stdcall WpSavMergeFiles(const char* path);
void __stdcall DO_INT3(void);

int __stdcall Start(void) {
    DO_INT3();
    return InterpretJob(0, 11, 0, 0, 0, 0, 0) + ScanJobForSelects(0, 0, 0, 0) + WpSavMergeFiles(0);
}
