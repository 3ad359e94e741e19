// The command line of joblist: the subcommand, its arguments, and the options, each common one
// also settable through an environment variable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace joblist_tool {

// Exit statuses.
constexpr int kExitSuccess = 0;  // ran to the end; no faulty line; merged
constexpr int kExitFault = 1;    // faulty lines found, or the library reported a failure
constexpr int kExitUsage = 2;    // the command line is wrong, or names no readable job list
constexpr int kExitSetup = 3;    // the library, the drive, the NC variables or TempDir is unusable

// The version of --json output; raised when a field changes meaning or goes away.
constexpr int kJsonSchemaVersion = 1;

enum class OutputFormat { kText, kJson, kSarif, kHtml };

// --color: on a terminal unless NO_COLOR is set, always, or never.
enum class ColorWhen { kAuto, kAlways, kNever };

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
    std::string projectFile;   // the joblist.ini read, if any
    std::string projectError;  // what is wrong in it, told as a set-up error
    bool explain = false;      // run --explain: each job line beside what it wrote
    ColorWhen color = ColorWhen::kAuto;
};

struct Host;

// One subcommand: its name and synopsis as the command list of --help shows them, its help text,
// how many arguments it takes (said as "NAME ARITY" when wrong), and what runs it ("help" runs
// nothing).
struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
    const char* help;
    size_t minArguments;
    size_t maxArguments;
    const char* arity;
    int (*run)(Host& host);
};

constexpr size_t kAnyNumber = static_cast<size_t>(-1);

// The commands in the order of the help, "help" last: the one list that the parser, the help,
// the man page and the completion's test take them from.
const std::vector<Command>& Commands();
// The command of that name, or null.
const Command* FindCommand(const std::string& name);

// Fills the options from the environment, then from the arguments, parsed by CLI11: one
// subcommand for each command, owning its options; the common options reach it by fallthrough.
// False with a message in the command's own words when the command line is wrong; the command is
// then left empty.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The bash completion script (joblist completion).
std::string BashCompletion();

// The help text of the whole command, or of one subcommand.
std::string HelpText(const std::string& command);

// "run takes one job list; see joblist run --help" when the command is given too few or too many
// arguments, else empty: told before the library loads.
std::string ArgumentCountMessage(const Command& command, size_t count);

// True for run, scan, check, merge, config and lsp.
bool IsCommand(const std::string& name);
// "unknown command NAME", with a suggestion when one is near.
std::string UnknownCommandMessage(const std::string& name);

// The --version text in the GNU form.
std::string VersionText(const std::string& libraryPath);

}  // namespace joblist_tool
