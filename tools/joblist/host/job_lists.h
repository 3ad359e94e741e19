// The job lists of the command line: each checked before the library is asked, standard input
// copied to a file, since the library opens its job list by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/job_list_file.h"
#include "host/temporary_file.h"

namespace joblist_tool {

struct Host;

// A job list as named on the command line: the name for messages and the file the library opens,
// a temporary copy for standard input.
struct JobListFile {
    std::string name;
    std::string path;
    std::shared_ptr<TemporaryFile> copy;
    std::string unreadable;  // why it cannot be read, when it is kept for check to report
};

// The job lists of the command line, "-" for standard input: a missing file, a directory, a FIFO
// or a device is a wrong argument (exit 2) with its own message. With keepUnreadable such a file
// is kept, with its reason, for the caller to report in its turn, and a folder stands for the job
// lists below it (FolderJobLists).
int OpenJobLists(Host& host, std::vector<JobListFile>& files, bool keepUnreadable = false);

// Every *.job and *.JOB below `folder`, sorted by the bytes of their paths, each path the folder
// as given followed by the names below it, with the reason when it cannot be read (a folder below
// that cannot be listed stands among them so). A symbolic link is never followed to a folder; a
// link to a file inside the folder is taken under its own name, and a link that leads out of the
// folder, or to nothing, is left out with a warning.
std::vector<JobListFile> FolderJobLists(const Host& host, const std::string& folder);

}  // namespace joblist_tool
