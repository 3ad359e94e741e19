// The one door to the operating system: where profile files are, library loading, the message box,
// ANSI <-> UTF-16 conversion and raw files. win32/ and posix/ implement it; the build picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/com.h"
#include "platform/file_info.h"

namespace platform {

// The contract of GetPrivateProfileStringA / GetPrivateProfileIntA, stdcall on Win32.
using ProfileStringFunction = DWORD(WINAPI*)(const char* section, const char* key,
                                             const char* defaultValue, char* buffer, DWORD size,
                                             const char* file);
using ProfileIntFunction = UINT(WINAPI*)(const char* section, const char* key, INT defaultValue,
                                         const char* file);

// The system's own profile functions, for the files that the core's reader (profile/) leaves to
// them; null natively, where the core's reader reads every file.
ProfileStringFunction SystemProfileString();
ProfileIntFunction SystemProfileInt();

// Profile files as the system's profile functions find them.
constexpr size_t kProfilePathCapacity = 4096;
// What tells a changed file from an unchanged one.
struct ProfileFileStamp {
    uint64_t device;
    uint64_t file;
    int64_t size;
    int64_t seconds;
    int64_t nanoseconds;
};
enum class ProfileFileState {
    Unreachable,  // its folder does not exist (or cannot be read): read as the default, raw
    Missing,      // read as an empty file
    Found,        // a regular file for the core's reader
    System        // only the system's functions answer for it
};
// The path a profile file name stands for (a bare name lies where the system looks for it);
// false when it does not fit.
bool ProfileFilePath(const char* fileName, char* path, size_t capacity);
// The file of such a path: the name it has on disk and its stamp (only when Found).
ProfileFileState LocateProfileFile(const char* path, char* filePath, size_t capacity,
                                   ProfileFileStamp* stamp);
// The stamp a found file has now; false when it is no longer a regular file.
bool StampProfileFile(const char* filePath, ProfileFileStamp* stamp);

// Dynamic libraries. A null handle means "not loaded".
using LibraryHandle = void*;
LibraryHandle OpenLibrary(const char* path);
void* LibrarySymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);

// A modal message with an OK button and no owner window.
void ShowMessageBox(const char* caption, const char* text);

// ANSI code page <-> UTF-16. Each returns the units written without the terminator, or -1 when
// the output does not fit (the output is then an empty terminated text). Capacities count units
// and include the terminator.
int AnsiToWide(const char* ansi, OLECHAR* wide, size_t capacity);
int WideToAnsi(const OLECHAR* wide, size_t length, char* ansi, size_t capacity);
// Units needed for the UTF-16 form of an ANSI text, without the terminator.
size_t WideLength(const char* ansi);
// True when the byte opens a double-byte character of the ANSI code page.
bool IsAnsiLeadByte(char byte);

// Raw files in binary mode; the stream layer (platform/stream.h) sits on these.
std::FILE* OpenFile(const char* path, const char* binaryMode);
// An existing regular file for reading ("rb"), never through a link at its name; on Win32 no other
// handle may write it while it is open, and none that writes it already lets it open.
std::FILE* OpenFileUnlinked(const char* path);

// Opens path for reading and writing ("r+b") so that no other exclusive open of it, in this
// process or another, succeeds while it is open: a lock natively (flock), the share mode on Win32.
// Never through a link at its name. Create: a new, empty file, never through an existing name,
// that nobody but the calling user may write. Otherwise an existing regular file that has no
// other name; one that is not the calling user's alone, or that this user may not write, is held
// all the same (natively opened for reading where writing is refused) and told as Untrusted.
ExclusiveOpen OpenFileExclusive(const char* path, bool create, std::FILE** file);
// A second C stream for update ("r+b") of the file that `file` holds open, with a buffer of its
// own; null when it cannot be made. On Win32 its handle is not inherited by child processes.
std::FILE* DuplicateFile(std::FILE* file);
// Pauses the calling thread.
void SleepMilliseconds(unsigned milliseconds);
bool TruncateFile(std::FILE* file, int64_t length);
bool SeekFile(std::FILE* file, int64_t offset, int origin);
int64_t TellFile(std::FILE* file);  // -1 when unknown
bool RemoveFile(const char* path);
// Renames a file; false when the target exists or the rename fails.
bool RenameFile(const char* from, const char* to);
// Puts what was written to the file (and handed to the system by fflush) on stable storage:
// fdatasync natively, FlushFileBuffers on Win32.
bool SyncFile(std::FILE* file);
// Puts the creations and removals of names in the folder that holds path on stable storage. On
// Win32 there is nothing to do: NTFS journals its own metadata.
bool SyncDirectoryOf(const char* path);
// The kind and identity of an open file, or of the file a path names (kind Missing when nothing
// has that name). False when the system could not be asked. A path query never opens the file
// for reading, so it does not block on a FIFO or a device.
// followLink false: a link at the name is told as FileKind::Other, not as what it points at.
bool QueryOpenFile(std::FILE* file, FileInfo* info);
bool QueryPath(const char* path, FileInfo* info, bool followLink = true);
// Whose an open file is, or what a path names (a link at the name by its own owner; the link is
// never followed). Natively the file's user against the effective user, and CallerShared when
// its group or others may write it; on Win32 the owner in its security descriptor against the
// calling thread's user or the owner its new objects get (the Administrators group for an
// elevated administrator); the world as owner, which Windows reports for every file of a volume
// without security (FAT), is the caller's too. False when it cannot be told.
bool QueryOpenFileOwner(std::FILE* file, FileOwner* owner);
bool QueryPathOwner(const char* path, FileOwner* owner);
// Closes the file without writing what it still buffers, as a process that dies loses it.
void AbandonFile(std::FILE* file);

// Executes the processor's breakpoint instruction.
void Breakpoint();

}  // namespace platform
