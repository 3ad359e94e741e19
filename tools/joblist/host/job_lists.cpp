#include "host/job_lists.h"

#include <algorithm>
#include <cstdio>

#include "host/host.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";

bool IsJobListName(const std::string& name) {
    auto endsIn = [&name](const char* extension) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0;
    };
    return endsIn(".job") || endsIn(".JOB");
}

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// Whether the absolute path `path` lies below the absolute folder `root`.
bool IsBelow(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           (IsSeparator(path[root.size()]) || IsSeparator(root.back()));
}

// The job lists below `folder`, which lies in the folder `given` whose absolute path is `root`.
// A folder below that cannot be listed stands among them as unreadable, so that the check fails
// rather than pass over its job lists.
void CollectJobLists(const Host& host, const std::string& folder, const std::string& given,
                     const std::string& root, std::vector<JobListFile>& found) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) {
        found.push_back(
            JobListFile{folder, folder, nullptr,
                        "a folder that cannot be listed; its job lists are not checked"});
        return;
    }
    for (const FolderEntry& entry : entries) {
        std::string path = folder + "/" + entry.name;
        if (entry.kind == EntryKind::kDirectory) {
            CollectJobLists(host, path, given, root, found);
            continue;
        }
        if (!IsJobListName(entry.name))
            continue;
        if (entry.kind == EntryKind::kOther) {
            // A link, or a FIFO or device, which the check then refuses in its turn.
            std::string target = AbsolutePath(path);
            if (target.empty()) {
                host.messages.Warn(path + ": a link to nothing; left out");
                continue;
            }
            if (!IsBelow(target, root)) {
                host.messages.Warn(path + ": a link out of the folder " + given + "; not followed");
                continue;
            }
        }
        std::string reason;
        CheckJobListFile(path, reason);
        found.push_back(JobListFile{path, path, nullptr, reason});
    }
}

bool CopyStandardInput(TemporaryFile& copy) {
    char chunk[65536];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        if (std::fwrite(chunk, 1, read, copy.Stream()) != read)
            return false;
    }
    return !std::ferror(stdin) && copy.Close();
}

}  // namespace

std::vector<JobListFile> FolderJobLists(const Host& host, const std::string& folder) {
    std::string base = folder;
    while (base.size() > 1 && IsSeparator(base.back()))
        base.pop_back();
    std::vector<JobListFile> found;
    CollectJobLists(host, base, base, AbsolutePath(base), found);
    std::sort(found.begin(), found.end(),
              [](const JobListFile& a, const JobListFile& b) { return a.name < b.name; });
    return found;
}

int OpenJobLists(Host& host, std::vector<JobListFile>& files, bool keepUnreadable) {
    bool standardInputTaken = false;
    for (const std::string& argument : host.options.arguments) {
        if (argument == kStandardInput) {
            if (standardInputTaken) {
                host.messages.Error("standard input (-) can be read only once");
                return kExitUsage;
            }
            standardInputTaken = true;
            auto copy = std::make_shared<TemporaryFile>("stdin");
            if (copy->Path().empty() || !CopyStandardInput(*copy)) {
                host.messages.Error("cannot copy standard input to a temporary file");
                return kExitSetup;
            }
            files.push_back(JobListFile{kStandardInputName, copy->Path(), copy, ""});
            continue;
        }
        if (keepUnreadable && KindOf(AbsolutePath(argument)) == EntryKind::kDirectory) {
            std::vector<JobListFile> below = FolderJobLists(host, argument);
            if (below.empty())
                files.push_back(JobListFile{argument, argument, nullptr,
                                            "a folder that holds no job list (*.job, *.JOB)"});
            files.insert(files.end(), below.begin(), below.end());
            continue;
        }
        std::string reason;
        if (!CheckJobListFile(argument, reason)) {
            if (keepUnreadable) {
                files.push_back(JobListFile{argument, argument, nullptr, reason});
                continue;
            }
            host.messages.Error(argument + ": " + reason);
            return kExitUsage;
        }
        files.push_back(JobListFile{argument, argument, nullptr, ""});
    }
    return kExitSuccess;
}

}  // namespace joblist_tool
