// Win32 side of the file operations that make a merge durable and tell files apart: sync of a
// file, the kind and identity of a file (volume serial number and file index), rename, and
// closing without flushing.
#include <io.h>
#include <stdio.h>
#include <windows.h>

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
    info->volume = details.dwVolumeSerialNumber;
    info->index = (uint64_t(details.nFileIndexHigh) << 32) | details.nFileIndexLow;
    info->size = int64_t((uint64_t(details.nFileSizeHigh) << 32) | details.nFileSizeLow);
    info->modified = int64_t((uint64_t(details.ftLastWriteTime.dwHighDateTime) << 32) |
                             details.ftLastWriteTime.dwLowDateTime);
    return true;
}

}  // namespace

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
bool QueryPath(const char* path, FileInfo* info) {
    *info = FileInfo{};
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    bool described = Describe(handle, info);
    CloseHandle(handle);
    return described;
}

// The descriptor goes first, so that what the CRT still buffers has nowhere to go.
void AbandonFile(std::FILE* file) {
    _close(_fileno(file));
    fclose(file);
}

}  // namespace platform
