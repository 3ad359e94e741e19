// joblist completion: the bash completion, written from the command's own table of commands and
// options as the command line registers them.
#include <cstdio>

#include "commands/command_line.h"
#include "commands/command_table.h"
#include "commands/commands.h"

namespace joblist_tool {
namespace {

// The bash completion, its lists filled in from the command's own tables.
const char kCompletionScript[] =
    R"(# bash completion of joblist, written by "joblist completion" from the command's own table of
# commands and options.
_joblist() {
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }
    local common="@COMMON@"
    local commands="@COMMANDS@"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            @VALUED@) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done
    case $prev in
        @FOLDERS@) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        @FILES@) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    case $command:$prev in
@VALUES@    esac
    case $prev in
        @VALUED@) return ;;
    esac
    local options=$common
    case $command in
@PER_COMMAND@    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _joblist joblist
)";

std::string Joined(const std::vector<std::string>& names, const char* separator) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : separator) + name;
    return text;
}

}  // namespace

// Walks the main app first, then every subcommand. The offered names are gathered per app, while
// valued, folders and files collect over all apps, because the script matches those patterns
// without looking at the command. The results then replace the fields between @ signs in the
// script.
std::string CommandLine::Completion() const {
    std::string common, valued, folders, files, values, perCommand;
    OptionNames(app_, common, valued, folders, files);
    // The empty filter asks CLI11 for all registered subcommands; without an argument it would
    // return only the parsed ones.
    for (const CLI::App* command : app_.get_subcommands({})) {
        std::string name = command->get_name(), offered;
        OptionNames(*command, offered, valued, folders, files);
        for (const auto& [option, names] : values_) {
            // An entry {run, --mode} would become the pattern run:--mode), matched against
            // $command:$prev. That case stands before the one that returns without an offer after
            // a valued option, so its words still get through.
            if (option.first == name)
                values += "        " + name + ":" + option.second + ") COMPREPLY=($(compgen -W \"" +
                          Joined(names, " ") + "\" -- \"$cur\")); return ;;\n";
        }
        // The argument of help is a command, so its branch offers the command names and returns at
        // once instead of adding options.
        if (name == "help")
            perCommand += "        help) COMPREPLY=($(compgen -W \"" + CommandNames(false) +
                          "\" -- \"$cur\")); return ;;\n";
        else if (!offered.empty())
            perCommand += "        " + name + ") options+=\"" + offered + "\" ;;\n";
    }
    std::string script = kCompletionScript;
    // substr(1) drops the leading blank or bar. It throws on an empty string, so the registration
    // must hold at least one common long option, one option with a value, one of type DIR and one
    // of type FILE.
    for (const auto& [field, text] :
         std::vector<std::pair<std::string, std::string>>{{"@COMMON@", common.substr(1)},
                                                          {"@COMMANDS@", CommandNames(true)},
                                                          {"@VALUED@", valued.substr(1)},
                                                          {"@FOLDERS@", folders.substr(1)},
                                                          {"@FILES@", files.substr(1)},
                                                          {"@VALUES@", values},
                                                          {"@PER_COMMAND@", perCommand}}) {
        // @VALUED@ occurs twice in the script, so each field is replaced until none is left. A
        // text containing its own field would keep this loop from ending.
        for (size_t at; (at = script.find(field)) != std::string::npos;)
            script.replace(at, field.size(), text);
    }
    return script;
}

// The long names of an app's own options (" --a --b"), and every name of those that take a
// value ("|--a|-o"), as the completion's patterns take them.
void CommandLine::OptionNames(const CLI::App& app, std::string& offered, std::string& valued,
                              std::string& folders, std::string& files) {
    for (const CLI::Option* option : app.get_options()) {
        std::vector<std::string> names;
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        if (names.empty())
            continue;  // the command's arguments
        for (const std::string& name : option->get_lnames())
            offered += " --" + name;
        // An option that can stand without a value ends here. Were --json in valued, the script
        // would skip the word after it, and "joblist --json run" would lose its command.
        if (option->get_expected_min() == 0)
            continue;
        std::string pattern = Joined(names, "|");
        // Several commands can register the same option. The bars keep --panel from matching
        // inside --panel-tempdir, and the bar added to valued lets its last entry match too.
        if (valued.find("|" + pattern + "|") == std::string::npos &&
            (valued + "|").find("|" + pattern + "|") == std::string::npos)
            valued += "|" + pattern;
        std::string type = option->get_type_name();
        // Any type other than DIR picks files here, but the test below lets only DIR and FILE add
        // to a list.
        std::string& kind = type == kFolder ? folders : files;
        if ((type == kFolder || type == kFile) &&
            (kind + "|").find("|" + pattern + "|") == std::string::npos)
            kind += "|" + pattern;
    }
}

std::string CommandLine::CommandNames(bool withHelp) {
    std::vector<std::string> names;
    for (const Command& command : Commands()) {
        if (withHelp || std::string(command.name) != "help")
            names.push_back(command.name);
    }
    return Joined(names, " ");
}

int CompletionCommand() {
    // The options are only bound, not parsed. They must outlive the CommandLine, which keeps a
    // reference to them.
    Options options;
    std::fputs(CommandLine(options).Completion().c_str(), stdout);
    return kExitSuccess;
}

}  // namespace joblist_tool
