// What a path names, asked the same way on both systems. A symbolic link (on Windows any
// reparse point: a symbolic link or a junction) is neither a file nor a folder here, so that the
// program drive cannot be led out of its folder.
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

enum class EntryKind { kMissing, kFile, kDirectory, kOther };

// The entry itself, not what a link points to; `size` is set for a file.
EntryKind KindOf(const std::string& path, long long* size = nullptr);

struct FolderEntry {
    std::string name;
    EntryKind kind;  // as KindOf tells it
};

// The entries of a folder but "." and "..", in the order the system lists them, each with its
// kind taken from the listing itself where the system gives it; false when it cannot be listed.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

// What tells whether a folder's entries changed: the folder's modification time (a name added,
// removed or renamed sets it), with what tells it from another folder put in its place.
struct ChangeMark {
    long long modifiedSeconds = 0;  // since 1970, on both systems
    long long modifiedFraction = 0;
    long long changed = 0;            // natively the status change time, on Windows the creation
    unsigned long long identity = 0;  // natively device and inode; on Windows none

    bool operator==(const ChangeMark& other) const {
        return modifiedSeconds == other.modifiedSeconds &&
               modifiedFraction == other.modifiedFraction && changed == other.changed &&
               identity == other.identity;
    }
    bool operator!=(const ChangeMark& other) const { return !(*this == other); }
};

// The mark of the folder the path leads to; false when it cannot be asked.
bool ChangeMarkOf(const std::string& path, ChangeMark& mark);

// Creates one folder; true when it was made or already existed.
bool MakeDirectory(const std::string& path);

// Renames over an existing file of the target name. (Not ReplaceFile: windows.h makes that name
// a macro, which would name the function otherwise wherever it is included first.)
bool RenameReplacing(const std::string& from, const std::string& to);

// The absolute form of an existing path; empty when it cannot be found.
std::string AbsolutePath(const std::string& path);

// The path as it is written, put after the working directory when it is relative: no link is
// resolved and the path need not exist. For the paths of the user that must keep their meaning
// while the working directory is another (the library's load).
std::string FullPath(const std::string& path);

// Copies a file byte for byte; false with the reason when it cannot. (Not CopyFile, a macro of
// windows.h.)
bool CopyFileBytes(const std::string& from, const std::string& to, std::string& reason);

// Whether the file `shorter` is the end of the file `longer`, byte for byte.
bool FileEndsWith(const std::string& longer, const std::string& shorter);

}  // namespace joblist_tool
