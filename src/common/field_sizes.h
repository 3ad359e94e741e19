// The library's fixed fields and the limits they set, in one place: the core sizes its buffers
// by them, and a tool that tells users about a limit takes the number from here. A size counts
// the terminator; a limit is the most characters (or bytes) a rule allows.
#pragma once

#include <cstddef>

// One read of a job list: at most 499 characters, its line feed included; a longer line is read
// in pieces, each taken as a line.
constexpr int kJobLineBufferSize = 500;
constexpr size_t kJobLineReadLimit = kJobLineBufferSize - 1;
constexpr int kTokenFieldSize = 500;  // a token is at most 499 characters

// One read of a ListingFile, as of a job list: a listed path of at most 498 characters is read
// whole with its line feed.
constexpr size_t kListingLineSize = 500;

// A path field: the CommandFile path and a scan's workpiece directory, at most 127 characters; the
// TempDir and ListingFile fields of the settings are as large.
constexpr int kPathFieldSize = 128;
// The room the library reads of a default directory, and of a program's directory part: at most
// 127 characters.
constexpr int kDirectoryPartSize = 128;
// The sizes passed when "TempDir" and "DornMachineName" are read from tav.ini (124 characters).
constexpr int kTempDirectoryReadSize = 125;
constexpr int kMachineNameReadSize = 125;

// The channel table's names and texts (15 characters), and an NC name taken as written (31).
constexpr int kNameFieldSize = 16;
constexpr int kNcNameFieldSize = 32;

// The merge: the saved file's path and the temporary and journal paths formed beside it (127
// characters each), the saved file's extension (11), and the window at the saved file's end in
// which the merge point "M17" is searched and from which the library writes (512 bytes).
constexpr size_t kMergePathCapacity = 128;
constexpr size_t kMergeExtensionCapacity = 12;
constexpr size_t kMergeTailWindow = 512;
