// The profile functions of both builds: GetPrivateProfileStringA / GetPrivateProfileIntA answered
// by the core's reader from a few parsed files, found where the system's functions find them.
// Files the reader does not take whole (platform::LocateProfileFile) go to the system's functions.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace profile {

platform::ProfileStringFunction ProfileString();
platform::ProfileIntFunction ProfileInt();

// The functions asked about the files that the reader leaves to the system: the platform's
// (null natively), or what a caller puts in front of them (the start-up memo).
struct SystemReads {
    platform::ProfileStringFunction readString;
    platform::ProfileIntFunction readInt;
};
SystemReads SystemFunctions();
void SetSystemFunctions(const SystemReads& reads);

// While one lives, the reader asks the file system about each file only once: a caller that reads
// many keys in a row (start-up) reads one consistent snapshot of its files. Outside such a scope
// every read sees a change of the file.
class ProfileSnapshot {
  public:
    ProfileSnapshot();
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;
};

// Where the reader finds what a read of file/section/key consults: the line of that key (key
// null: of the section's header), 0 when the file has none.
uint32_t ProfileLine(const char* fileName, const char* section, const char* key);

// Test seams of the file cache: parses done since the last reset, and a reset that empties it.
int ProfileParseCount();
void ResetProfileCache();

}  // namespace profile
