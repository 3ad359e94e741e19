// SELECT command lines.
#include "joblist/command_generators.h"

// Not built yet: the line is accepted and nothing is written.
int16_t WriteSelectCommand(platform::Stream&, HostFileService*, char*, char*, char*, const char*,
                           const char*) {
    return 1;
}
