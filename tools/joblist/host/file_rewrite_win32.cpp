// A new file beside the old one (CREATE_NEW, so no other process's file is taken), flushed with
// FlushFileBuffers, given the old one's attributes and moved over it with MOVEFILE_WRITE_THROUGH.
#include <windows.h>

#include "host/file_rewrite.h"

namespace joblist_tool {

FileRewrite::FileRewrite(const std::string& path) : path_(path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        reason_ = "it cannot be found";
        return;
    }
    // Comes before the directory test so that a link to a folder gets this reason, as the link
    // carries both attributes.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        reason_ = "it is a symbolic link; name the file it points to";
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason_ = "it is not a regular file";
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        reason_ = "it is read-only";
        return;
    }
    mode_ = attributes;
    ChangeMarkOf(path, before_);
    // A name already taken moves on to the next number, up to 100 tries; any other error ends the
    // loop, since another name would not help. For process 42 the first candidate of "a.mpf" is
    // "a.mpf.fix-42-0".
    for (unsigned attempt = 0; attempt < 100 && handle_ == nullptr; ++attempt) {
        std::string candidate =
            path + ".fix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
        // Share mode 0 keeps others from opening the temporary file while it is being written.
        HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = file;
            temporaryPath_ = candidate;
        } else if (GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (handle_ == nullptr)
        reason_ =
            "cannot make a temporary file beside it (error " + std::to_string(GetLastError()) + ")";
}

FileRewrite::~FileRewrite() {
    Discard();
}

// Closes before deleting, because the handle shares no delete access and would block the removal.
// Both members are reset, so a second call does nothing.
void FileRewrite::Discard() {
    if (handle_ != nullptr)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    if (!temporaryPath_.empty())
        DeleteFileA(temporaryPath_.c_str());
    temporaryPath_.clear();
}

bool FileRewrite::Write(const char* bytes, size_t length) {
    while (length > 0 && handle_ != nullptr) {
        DWORD written = 0;
        // WriteFile counts in 32 bits while length may be 64 bits wide, so at most 1 GiB goes out
        // per call: 2.5 GiB takes at least three turns.
        DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
        if (!WriteFile(static_cast<HANDLE>(handle_), bytes, chunk, &written, nullptr) ||
            written == 0) {
            reason_ = "cannot write the new file (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        bytes += written;
        length -= written;
    }
    return handle_ != nullptr;
}

bool FileRewrite::Commit() {
    if (handle_ == nullptr)
        return false;
    bool flushed = FlushFileBuffers(static_cast<HANDLE>(handle_)) != FALSE;
    // Closed even when the flush failed, and the member is nulled next so that Discard does not
    // close it again. The move below also needs it closed, as it was opened without sharing.
    bool closed = CloseHandle(static_cast<HANDLE>(handle_)) != FALSE;
    handle_ = nullptr;
    if (!flushed || !closed) {
        reason_ = "cannot write the new file (error " + std::to_string(GetLastError()) + ")";
        Discard();
        return false;
    }
    ChangeMark now;
    // Checked right before the move, so a save by another program since the constructor is kept
    // and the temporary file is dropped instead.
    if (!ChangeMarkOf(path_, now) || now != before_) {
        reason_ = "it changed while it was fixed; it is left as it is now";
        Discard();
        return false;
    }
    // Set before the move, so the file already carries the old attributes when it appears under
    // its final name.
    SetFileAttributesA(temporaryPath_.c_str(), static_cast<DWORD>(mode_));
    if (!MoveFileExA(temporaryPath_.c_str(), path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason_ =
            "cannot put the new file in its place (error " + std::to_string(GetLastError()) + ")";
        Discard();
        return false;
    }
    // The temporary file now bears the final name, so the destructor must have nothing to delete.
    temporaryPath_.clear();
    return true;
}

}  // namespace joblist_tool
