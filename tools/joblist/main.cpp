// joblist: an offline host for job lists. Parses the command line, sets up the host and runs
// one subcommand; see "joblist --help" and the README.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "host.h"
#include "options.h"

namespace {

using joblist_tool::Host;
using joblist_tool::Options;

struct Subcommand {
    const char* name;
    int (*run)(Host&);
};

constexpr Subcommand kSubcommands[] = {
    {"run", joblist_tool::RunCommand},       {"scan", joblist_tool::ScanCommand},
    {"check", joblist_tool::CheckCommand},   {"merge", joblist_tool::MergeCommand},
    {"config", joblist_tool::ConfigCommand},
};

const Subcommand* FindSubcommand(const std::string& name) {
    for (const Subcommand& subcommand : kSubcommands) {
        if (name == subcommand.name)
            return &subcommand;
    }
    return nullptr;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "joblist: error: %s; see joblist --help\n", message.c_str());
    return joblist_tool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!joblist_tool::ParseOptions(argc, argv, options, error))
        return Usage(error);
    if (options.help) {
        std::fputs(joblist_tool::HelpText(options.command), stdout);
        return joblist_tool::kExitSuccess;
    }
    if (options.command.empty())
        return Usage("no command given");
    const Subcommand* subcommand = FindSubcommand(options.command);
    if (subcommand == nullptr)
        return Usage("unknown command " + options.command);
    if (options.callType > JOB_CALL_OPEN_MAX)
        return Usage("--call-type of an open call is at most 9");
    options.library = joblist_tool::FindLibraryPath(options.library, argv[0]);

    Host host(options);
    int status = joblist_tool::SetUpHost(host);
    if (status != joblist_tool::kExitSuccess)
        return status;
    return subcommand->run(host);
}
