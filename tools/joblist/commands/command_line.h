// The command line as CLI11 sees it: one subcommand for each command of the table, owning its
// options; the common options belong to the main app and reach every subcommand by fallthrough.
// The options are registered once (command_line.cpp), and the same registration is parsed
// (options.cpp) and written out as the bash completion (completion_command.cpp).
#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/invocation.h"

namespace joblist_tool {

// The value types of options that the completion completes as folders and as files.
constexpr const char* kFolder = "DIR";
constexpr const char* kFile = "FILE";

class CommandLine {
  public:
    // Registers every command and option, each bound to its field of `options`.
    explicit CommandLine(Options& options);

    // Fills the options from the environment, then from the arguments; false with a message in
    // the command's own words when the command line is wrong.
    bool Parse(int argc, char** argv, std::string& error);

    // The bash completion of every command and option as registered.
    std::string Completion() const;

  private:
    void Completes(const CLI::App* command, const std::string& option,
                   const std::vector<std::string>& names);
    void Subcommand(const std::string& name);
    static CLI::Option* Value(CLI::Option* option);
    static CLI::Option* Flag(CLI::App& app, const std::string& names);
    void Format(CLI::App* command, const std::vector<std::string>& names);
    // --lines-kept and --warnings-kept of a command that reports job lines.
    void Kept(CLI::App* command);
    // --color of a command whose text view can be coloured.
    void Color(CLI::App* command);

    static bool Count(const CLI::App* command, const std::string& flag);
    CLI::App* Known(const std::string& word);
    const CLI::Option* AnyOption(const std::string& name) const;
    size_t CommandWord(const std::vector<std::string>& args) const;
    bool CheckExtras(const CLI::App* command, std::string& error);
    std::string UnknownOptionMessage(const std::string& option) const;

    static void OptionNames(const CLI::App& app, std::string& offered, std::string& valued,
                            std::string& folders, std::string& files);
    static std::string CommandNames(bool withHelp);

    Options& options_;
    CLI::App app_;
    std::map<std::string, std::vector<std::string>> words_;
    const CLI::Option* trace_ = nullptr;
    const CLI::Option* help_ = nullptr;
    const CLI::Option* version_ = nullptr;
    // The names the completion offers after an option of a command: {command, option}.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> values_;
};

}  // namespace joblist_tool
