// What a path names, asked the same way on both systems. A symbolic link (on Windows any
// reparse point: a symbolic link or a junction) is neither a file nor a folder here, so that the
// program drive cannot be led out of its folder.
#pragma once

#include <string>

namespace joblist_tool {

enum class EntryKind { kMissing, kFile, kDirectory, kOther };

// The entry itself, not what a link points to; `size` is set for a file.
EntryKind KindOf(const std::string& path, long long* size = nullptr);

// Creates one folder; true when it was made or already existed.
bool MakeDirectory(const std::string& path);

// Renames over an existing file of the target name.
bool ReplaceFile(const std::string& from, const std::string& to);

// The absolute form of an existing path; empty when it cannot be found.
std::string AbsolutePath(const std::string& path);

// The path as it is written, put after the working directory when it is relative: no link is
// resolved and the path need not exist. For the paths of the user that must keep their meaning
// while the working directory is another (the library's load).
std::string FullPath(const std::string& path);

}  // namespace joblist_tool
