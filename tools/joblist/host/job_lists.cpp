#include "host/job_lists.h"

#include <cstdio>

#include "host/host.h"

namespace joblist_tool {
namespace {

constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";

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
