// What one invocation of joblist asks for: the subcommand, its arguments and its options, as the
// command line (commands/options.h), the environment and the project file gave them; and the exit
// statuses it ends with.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace joblist_tool {

// Exit statuses.
constexpr int kExitSuccess = 0;  // ran to the end; no faulty line; merged
constexpr int kExitFault = 1;    // faulty lines found, or the library reported a failure
constexpr int kExitUsage = 2;    // the command line is wrong, or names no readable job list
constexpr int kExitSetup = 3;    // the library, the drive, the NC variables or TempDir is unusable

enum class OutputFormat { kText, kJson, kSarif, kHtml };

// --color: on a terminal unless NO_COLOR is set, always, or never.
enum class ColorWhen { kAuto, kAlways, kNever };

// --fail-on: the least severe finding that makes a check fail (exit status 1).
enum class FailOn { kError, kWarning, kNote };

// What the views of a run keep unless the user asks for more (--lines-kept, --warnings-kept; 0
// for all): a job list of any length costs the same memory.
constexpr size_t kDefaultLinesKept = 10000;
constexpr size_t kDefaultWarningsKept = 1000;
// The count kept for an option's value: 0 is all.
constexpr size_t KeptCount(size_t asked) {
    return asked == 0 ? size_t(-1) : asked;
}

// The host's usual values for the open and step calls.
constexpr int kDefaultCallType = 0;
constexpr int kDefaultMode = 2;
constexpr const char* kDefaultDirectory = "\\MPF.DIR";

struct Options {
    std::string command;
    std::vector<std::string> arguments;
    bool help = false;     // --help, -h, or the command "help"
    bool version = false;  // --version

    std::string panel;        // --panel, JOBLIST_PANEL; default "."
    bool panelNamed = false;  // by an option or a project file, not the default
    std::string drive;        // --drive, JOBLIST_DRIVE; default none
    std::string ncVariables;  // --nc-variables, JOBLIST_NC_VARIABLES; default none
    // diff --old-panel, --old-drive, --old-nc-variables: the old side's; empty: the common one.
    std::string oldPanel, oldDrive, oldNcVariables;
    std::string library;      // --library, JOBLIST_LIBRARY; default beside the command
    std::string provider;     // --provider, JOBLIST_PROVIDER: the panel's profile provider; none
    OutputFormat format = OutputFormat::kText;  // --format, --json
    bool json = false;                          // format is kJson
    bool trace = false;                         // --trace, JOBLIST_TRACE=1

    int callType = kDefaultCallType;
    int mode = kDefaultMode;
    std::string name;  // CommandFile name; default: the job list's base name
    std::string defaultDirectory = kDefaultDirectory;
    std::string workpiece;
    bool dryRun = false;  // merge --dry-run: show what the merge would change, change nothing
    std::string output;   // run, scan --output: where the CommandFile is kept; default nowhere
    bool panelTempDir = false;  // --panel-tempdir: the panel's TempDir instead of a private one
    // --library-defaults: run, scan, check and lsp without the panel's tav.ini and NetNames.ini,
    // on the library's defaults, on purpose.
    bool libraryDefaults = false;
    std::string projectFile;               // the joblist.ini read, if any
    std::string projectError;              // what is wrong in it, told as a set-up error
    bool explain = false;                  // run --explain: each job line beside what it wrote
    size_t linesKept = kDefaultLinesKept;  // --lines-kept: the lines a view shows; 0: all
    size_t warningsKept = kDefaultWarningsKept;  // --warnings-kept: the warnings shown; 0: all
    ColorWhen color = ColorWhen::kAuto;
    std::vector<std::string> selectCodes;  // check --select: only these codes are reported
    std::vector<std::string> ignoreCodes;  // check --ignore: these codes are not
    FailOn failOn = FailOn::kError;        // check --fail-on
    // check --fix: each suggestion that is the only one of its diagnostic applied to the file.
    bool fix = false;
    // check --watch: checked again on every change of the job lists and the panel's files.
    bool watch = false;
};

}  // namespace joblist_tool
