// The platform side of the private folders (private_temp_posix.cpp, private_temp_win32.cpp): who
// owns a folder, how it is removed without following a link, and its removal when the run is
// ended by a signal (natively) or a console event (on Windows).
#pragma once

#include <string>

namespace joblist_tool {

// The name of the owner record in each private folder.
constexpr const char* kOwnerRecordName = "joblist-owner";

// What the owner record holds for this process: its number and what tells it from a later
// process of the same number (natively its start time, the boot and the pid namespace; on
// Windows its creation time).
std::string OwnerRecord();

// Whether `folder` is a private folder of an earlier run whose process is gone: a folder (no link)
// of the calling user's, holding an owner record of the user's that names a process that no
// longer runs. False whenever that cannot be told.
bool IsStaleFolder(const std::string& folder);

// Removes the folder with everything in it, following no link: a link is removed itself.
void RemoveTree(const std::string& folder);

// From WatchFolder to UnwatchFolder the folder is removed when the run is ended by SIGINT,
// SIGTERM, SIGHUP or SIGPIPE natively, or by Ctrl-C, Ctrl-Break or the console's closing on
// Windows, after which the run ends as the signal or event ends it. The first call installs the
// handlers; a signal that the run was started to ignore stays ignored.
void WatchFolder(const std::string& folder);
void UnwatchFolder(const std::string& folder);

}  // namespace joblist_tool
