// The command line of joblist: the subcommand, its arguments, and the options, each common one
// also settable through an environment variable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace joblist_tool {

// Exit statuses.
constexpr int kExitSuccess = 0;  // ran to the end; no faulty line; merged
constexpr int kExitFault = 1;    // the library reported a failure, or check found faulty lines
constexpr int kExitUsage = 2;    // the command line is wrong
constexpr int kExitSetup = 3;    // the library, the drive or the NC variables file is unusable

// The host's usual values for the open and step calls.
constexpr int kDefaultCallType = 0;
constexpr int kDefaultMode = 2;
constexpr const char* kDefaultDirectory = "\\MPF.DIR";

struct Options {
    std::string command;
    std::vector<std::string> arguments;
    bool help = false;

    std::string panel;        // --panel, JOBLIST_PANEL; default "."
    std::string drive;        // --drive, JOBLIST_DRIVE; default none
    std::string ncVariables;  // --nc-variables, JOBLIST_NC_VARIABLES; default none
    std::string library;      // --library, JOBLIST_LIBRARY; default beside the command
    bool json = false;
    bool trace = false;  // --trace, JOBLIST_TRACE=1

    int callType = kDefaultCallType;
    int mode = kDefaultMode;
    std::string name;  // CommandFile name; default: the job list's base name
    std::string defaultDirectory = kDefaultDirectory;
    std::string workpiece;
    bool dryRun = false;  // merge --dry-run: show what the merge would change, change nothing
};

// Fills the options from the environment, then from the arguments. False with a message when
// the command line is wrong.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The help text of the whole command, or of one subcommand.
const char* HelpText(const std::string& command);

}  // namespace joblist_tool
