// A profile provider library for tests: answers every read itself, so a test can tell whether
// start-up and the channel loader went through it. Built as kelp32.so natively and kelp32.dll with
// mingw; the library looks for it at "..\opdesk\kelp32.dll".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "joblist.h"

#ifdef _WIN32
#define PROVIDER_EXPORT extern "C" __declspec(dllexport)
#else
#define PROVIDER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

#ifdef KELP_MARK
// A variant that leaves a mark when it is loaded, a line in the file KELP_MARK names, so that a
// test can tell whether a program ran its code.
struct LoadMark {
    LoadMark() {
        const char* file = getenv("KELP_MARK");
        if (file == nullptr || *file == '\0')
            return;
        if (FILE* mark = fopen(file, "ab")) {
            fputs("loaded\n", mark);
            fclose(mark);
        }
    }
} gLoadMark;
#endif

// A variant built with KELP_WITHOUT_INT lacks ALGetPrivateProfileInt, so the library must not use
// it. TempDir comes from the environment so that the test can point it at its work folder; the
// machine-switch setting is on; every other key is missing, so the default comes back.
const char* ValueOf(const char* section, const char* key) {
    if (section == nullptr || key == nullptr)
        return nullptr;
    if (strcmp(section, "DIRECTORIES") == 0 && strcmp(key, "TempDir") == 0) {
        return getenv("KELP_TEMPDIR");
    }
    if (strcmp(section, "GLOBAL") == 0 && strcmp(key, "DornMachineName") == 0) {
        return "MachineSwitch";
    }
    if (strcmp(section, "Program") == 0 && strcmp(key, "IgnoreMissingProgramAndChan") == 0) {
        return "1";
    }
    return nullptr;
}

}  // namespace

PROVIDER_EXPORT DWORD WINAPI ALGetPrivateProfileString(const char* section, const char* key,
                                                       const char* defaultValue, char* buffer,
                                                       DWORD size, const char*) {
    if (size == 0)
        return 0;
    const char* value = ValueOf(section, key);
    if (value == nullptr)
        value = defaultValue != nullptr ? defaultValue : "";
    snprintf(buffer, size, "%s", value);
    if (key == nullptr && size > 1)
        buffer[1] = '\0';  // an empty key list
    return static_cast<DWORD>(strlen(buffer));
}

#ifndef KELP_WITHOUT_INT
PROVIDER_EXPORT UINT WINAPI ALGetPrivateProfileInt(const char* section, const char* key,
                                                   INT defaultValue, const char*) {
    const char* value = ValueOf(section, key);
    return value != nullptr ? static_cast<UINT>(atoi(value)) : static_cast<UINT>(defaultValue);
}
#endif
