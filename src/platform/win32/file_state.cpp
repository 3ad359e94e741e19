// Win32 side of the file operations that make a merge durable, exclusive and safe from links and
// other users: sync of a file, the kind and identity of a file (volume serial number and file
// index) and its owner, opens that refuse a reparse point or share nothing, a second stream of an
// open file, rename, and closing without flushing.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include "platform/platform.h"

namespace platform {
namespace {

HANDLE HandleOf(std::FILE* file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

bool Describe(HANDLE handle, FileInfo* info) {
    DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION details;
    if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &details)) {
        if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
            return false;
        *info = FileInfo{};
        info->kind = FileKind::Other;
        return true;
    }
    info->kind = (details.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory
                                                                            : FileKind::Regular;
    // Only a handle opened without following the link sees the reparse point itself.
    if ((details.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        info->kind = FileKind::Other;
    info->volume = details.dwVolumeSerialNumber;
    info->index = (uint64_t(details.nFileIndexHigh) << 32) | details.nFileIndexLow;
    info->size = int64_t((uint64_t(details.nFileSizeHigh) << 32) | details.nFileSizeLow);
    info->modified = int64_t((uint64_t(details.ftLastWriteTime.dwHighDateTime) << 32) |
                             details.ftLastWriteTime.dwLowDateTime);
    return true;
}

// One SID a token names: its user, or the owner it gives the objects it creates.
bool TokenNames(HANDLE token, TOKEN_INFORMATION_CLASS which, PSID sid) {
    // A TOKEN_USER or TOKEN_OWNER and the SID it points at.
    union {
        TOKEN_USER user;
        TOKEN_OWNER owner;
        unsigned char room[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } answer;
    DWORD length = 0;
    if (!GetTokenInformation(token, which, &answer, sizeof answer, &length))
        return false;
    return EqualSid(which == TokenUser ? answer.user.User.Sid : answer.owner.Owner, sid) != FALSE;
}

// The calling user: the thread's token when it impersonates someone, else the process's.
bool IsCallersSid(PSID sid) {
    // A volume without security answers for every file with the world as owner; no user on a
    // volume with security can give a file that owner.
    SID world = {SID_REVISION, 1, {SECURITY_WORLD_SID_AUTHORITY}, {SECURITY_WORLD_RID}};
    if (EqualSid(sid, &world))
        return true;
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    bool callers = TokenNames(token, TokenUser, sid) || TokenNames(token, TokenOwner, sid);
    CloseHandle(token);
    return callers;
}

// The handle needs READ_CONTROL, which no share mode keeps out.
bool OwnerOfHandle(HANDLE handle, FileOwner* owner) {
    PSID sid = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool callers = sid != nullptr && IsCallersSid(sid);
    LocalFree(descriptor);
    *owner = callers ? FileOwner::Caller : FileOwner::OtherUser;
    return true;
}

}  // namespace

bool QueryOpenFileOwner(std::FILE* file, FileOwner* owner) {
    HANDLE handle = HandleOf(file);
    return handle != INVALID_HANDLE_VALUE && OwnerOfHandle(handle, owner);
}

bool QueryPathOwner(const char* path, FileOwner* owner) {
    HANDLE handle = CreateFileA(
        path, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool told = OwnerOfHandle(handle, owner);
    CloseHandle(handle);
    return told;
}

bool RenameFile(const char* from, const char* to) {
    return MoveFileA(from, to) != FALSE;
}

bool SyncFile(std::FILE* file) {
    HANDLE handle = HandleOf(file);
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != FALSE;
}

bool SyncDirectoryOf(const char*) {
    return true;
}

bool QueryOpenFile(std::FILE* file, FileInfo* info) {
    HANDLE handle = HandleOf(file);
    return handle != INVALID_HANDLE_VALUE && Describe(handle, info);
}

// Opened for no access at all and sharing everything: this neither disturbs another holder of the
// file nor reads from it, and a folder opens too.
bool QueryPath(const char* path, FileInfo* info, bool followLink) {
    *info = FileInfo{};
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    bool described = Describe(handle, info);
    CloseHandle(handle);
    return described;
}

namespace {

// A file of bytes with this one name: no folder, no link (reparse point), no device.
bool IsPlainFile(HANDLE handle, bool singleName) {
    BY_HANDLE_FILE_INFORMATION details;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &details))
        return false;
    DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (details.dwFileAttributes & refused) == 0 &&
           (!singleName || details.nNumberOfLinks == 1);
}

std::FILE* StreamOf(HANDLE handle, int flags, const char* mode) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, mode);
    if (file == nullptr)
        _close(descriptor);
    return file;
}

// Access denied is also what a folder, and a file whose delete is pending, give; for an existing
// file it cannot be told from a file this user may not open.
ExclusiveOpen OpenError(const char* path, bool create) {
    switch (GetLastError()) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return create ? ExclusiveOpen::Exists : ExclusiveOpen::Failed;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ExclusiveOpen::Missing;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return ExclusiveOpen::Busy;
        case ERROR_ACCESS_DENIED: {
            DWORD attributes = GetFileAttributesA(path);
            if (attributes == INVALID_FILE_ATTRIBUTES)
                return ExclusiveOpen::Missing;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return ExclusiveOpen::NotAFile;
            return create ? ExclusiveOpen::Busy : ExclusiveOpen::Denied;
        }
        default:
            return ExclusiveOpen::Failed;
    }
}

}  // namespace

// Sharing reads only: whoever writes the file already keeps it from opening, and nobody can open
// it for writing while it is open.
std::FILE* OpenFileUnlinked(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!IsPlainFile(handle, false)) {
        CloseHandle(handle);
        return nullptr;
    }
    return StreamOf(handle, _O_RDONLY, "rb");
}

// Shared with nobody but a deleter, so that the holder can delete or rename the file it holds
// (the name then goes when the handle is closed). The system closes the handle of a process that
// dies, so what a crash leaves behind can be opened again.
ExclusiveOpen OpenFileExclusive(const char* path, bool create, std::FILE** file) {
    *file = nullptr;
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                nullptr, create ? CREATE_NEW : OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return OpenError(path, create);
    if (!IsPlainFile(handle, true)) {
        CloseHandle(handle);
        return ExclusiveOpen::NotAFile;
    }
    // A file of another user is held as well, so that it can be moved out of the way.
    FileOwner owner = FileOwner::OtherUser;
    bool trusted = create || (OwnerOfHandle(handle, &owner) && owner == FileOwner::Caller);
    *file = StreamOf(handle, _O_RDWR, "r+b");
    if (*file == nullptr)
        return ExclusiveOpen::Failed;
    return trusted ? ExclusiveOpen::Opened : ExclusiveOpen::Untrusted;
}

// A handle of our own: one the C runtime duplicated would be inherited by every child process the
// host starts, which would then hold the file (and keep its name from being replaced) for as long
// as it runs.
std::FILE* DuplicateFile(std::FILE* file) {
    HANDLE copy = nullptr;
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, HandleOf(file), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return StreamOf(copy, _O_RDWR, "r+b");
}

void SleepMilliseconds(unsigned milliseconds) {
    Sleep(milliseconds);
}

// The descriptor goes first, so that what the CRT still buffers has nowhere to go.
void AbandonFile(std::FILE* file) {
    _close(_fileno(file));
    fclose(file);
}

}  // namespace platform
