// LOAD and COPY command lines.
#include "joblist/command_generators.h"

// Not built yet: the line is accepted and nothing is written.
int16_t WriteLoadCopyCommands(platform::Stream&, HostFileService*, int16_t, char*, char*, char*,
                              const char*) {
    return 1;
}
