/* A host of the installed library, linked against it (CMake's joblist::joblist, or pkg-config's
 * joblist): allocates a BSTR through the library's COM allocator, runs a job list through
 * InterpretJob without a file service (every program counts as existing) and prints the result
 * and the line counter; the CommandFile is <TempDir>\NAME.in of the panel's tav.ini.
 *   consumer JOBLIST NAME */
#include <stdio.h>

#include "joblist.h"

int main(int argc, char** argv) {
    static const OLECHAR kText[] = {'j', 'o', 'b', 0};
    char directory[128] = "\\MPF.DIR";
    int16_t line = 0, result;
    BSTR copy;

    if (argc != 3) {
        fprintf(stderr, "usage: consumer JOBLIST NAME\n");
        return 2;
    }
    copy = SysAllocString(kText);
    if (copy == NULL || SysStringLen(copy) != 3) {
        fprintf(stderr, "consumer: the library's SysAllocString failed\n");
        return 1;
    }
    SysFreeString(copy);

    result = InterpretJob(NULL, 0, JOB_MODE_SELECT, argv[1], directory, argv[2], &line);
    while (result == JOB_DONE)
        result = InterpretJob(NULL, JOB_CALL_STEP, JOB_MODE_SELECT, NULL, directory, NULL, &line);
    printf("%d %d\n", result, line);
    return result == JOB_END ? 0 : 1;
}
