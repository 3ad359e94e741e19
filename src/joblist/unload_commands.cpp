// UNLOAD command lines of an unload run.
#include "joblist/command_generators.h"

// Not built yet: the line is accepted and nothing is written.
int16_t WriteUnloadCommands(platform::Stream&, HostFileService*, int16_t, char*, char*, char*,
                            const char*) {
    return 1;
}
