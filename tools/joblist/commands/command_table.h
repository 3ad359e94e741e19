// The commands of joblist in one table: the parser, the help, the man page and the completion
// take them from here.
#pragma once

#include <string>
#include <vector>

namespace joblist_tool {

struct Host;

// One subcommand: its name and synopsis as the command list of --help shows them, its help text,
// how many arguments it takes (said as "NAME ARITY" when wrong), and what runs it ("help" and
// "completion" need no host: main runs them).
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

// The commands in the order of the help, "help" last.
const std::vector<Command>& Commands();
// The command of that name, or null.
const Command* FindCommand(const std::string& name);

// "run takes one job list; see joblist run --help" when the command is given too few or too many
// arguments, else empty: told before the library loads.
std::string ArgumentCountMessage(const Command& command, size_t count);

// True for run, scan, check, merge, config and lsp.
bool IsCommand(const std::string& name);
// "unknown command NAME", with a suggestion when one is near.
std::string UnknownCommandMessage(const std::string& name);

// The help text of the whole command, or of one subcommand.
std::string HelpText(const std::string& command);

// The --version text in the GNU form.
std::string VersionText(const std::string& libraryPath);

}  // namespace joblist_tool
