// Seams of the native platform side that tests and the command-line host set.
#pragma once

#include <cstdint>

namespace platform {

// Where message boxes go. The default writes "caption: text" to stderr.
using MessageSink = void (*)(const char* caption, const char* text, void* context);
void SetMessageSink(MessageSink sink, void* context);

// Environment variable naming the folder where bare profile names ("tav.ini") are looked up,
// the native counterpart of the Windows directory. Unset or empty: the current directory.
constexpr const char* kProfileDirectoryVariable = "JOBLIST_WINDIR";

// Environment variables that map drive letters: JOBLIST_DRIVE_D=DIR stands for "d:" (any letter,
// named in upper case).
constexpr const char kDriveVariablePrefix[] = "JOBLIST_DRIVE_";

// True for a path that starts with a drive letter and a colon ("d:\tmp", "D:x").
bool IsDriveLetterPath(const char* path);

// Native form of a Windows path: a drive letter "X:" becomes the folder of JOBLIST_DRIVE_X, and
// every backslash a slash. False, with an empty result, when the drive letter is not mapped or
// the result does not fit.
bool ToNativePath(const char* windowsPath, char* nativePath, unsigned long capacity);

}  // namespace platform
