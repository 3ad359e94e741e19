/*
 * Keeps the subcommands in one static table and answers from it: which command a name means,
 * whether its argument count fits, what to suggest for a mistyped name, and which help text to
 * show. A command is looked up by its exact name, and the row found decides the rest through its
 * limits and its nullable help and run pointers. Only the version text does without the table.
 */
#include "commands/command_table.h"

#include "commands/commands.h"
#include "commands/help_texts.h"
#include "host/library.h"
#include "support/suggest.h"

namespace joblist_tool {

const std::vector<Command>& Commands() {
    // The rows follow the field order of Command. A null help makes HelpText fall back to the
    // command list; a null run makes IsCommand answer false.
    static const std::vector<Command> commands = {
        {"run", "run JOBLIST", "interpret a job list; print the CommandFile", kRunHelp, 1, 1,
         "takes one job list", RunCommand},
        {"scan", "scan JOBLIST --workpiece DIR",
         "write the SELECT commands of one workpiece directory", kScanHelp, 1, 1,
         "takes one job list", ScanCommand},
        {"check", "check JOBLIST...", "report every faulty line of every job list", kCheckHelp, 1,
         kAnyNumber, "needs at least one job list", CheckCommand},
        {"diff", "diff OLD [NEW]", "compare the CommandFiles of two job lists or panels", kDiffHelp,
         1, 2, "takes the old job list and the new one (one: the same on both sides)", DiffCommand},
        {"merge", "merge PATH", "merge TMP.<ext> into a saved part program at its M17", kMergeHelp,
         1, 1, "takes one saved part program", MergeCommand},
        {"config", "config", "show what start-up read from the panel directory", kConfigHelp, 0, 0,
         "takes no arguments", ConfigCommand},
        {"lsp", "lsp", "serve job lists to an editor (LSP on stdio)", kLspHelp, 0, 0,
         "takes no arguments", LspCommand},
        {"completion", "completion", "print the bash completion of joblist", kCompletionHelp, 0, 0,
         "takes no arguments", nullptr},
        {"help", "help [COMMAND]", "this text, or the help of one command", nullptr, 0, 1,
         "takes one command", nullptr},
    };
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

std::string ArgumentCountMessage(const Command& command, size_t count) {
    // Both limits are inclusive: diff accepts 1 or 2, and 3 gives the message. kAnyNumber is the
    // largest size_t, so check has no upper limit.
    if (count >= command.minArguments && count <= command.maxArguments)
        return "";
    return std::string(command.name) + " " + command.arity + "; see joblist " + command.name +
           " --help";
}

bool IsCommand(const std::string& name) {
    const Command* command = FindCommand(name);
    // completion and help are in the table but have no run, so they give false like an unknown
    // name; diff gives true.
    return command != nullptr && command->run != nullptr;
}

std::string UnknownCommandMessage(const std::string& name) {
    std::vector<std::string> names;
    for (const Command& command : Commands())
        names.push_back(command.name);
    std::string message = "unknown command " + name;
    std::string nearest = SuggestionText(Suggestions(name, names));
    return nearest.empty() ? message : message + "; did you mean " + nearest + "?";
}

std::string VersionText(const std::string& libraryPath) {
    return "joblist (joblist) " JOBLIST_VERSION "\n" + LibraryVersionLine(libraryPath) +
           "\n"
           "Copyright (C) 2026 the joblist developers.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string HelpText(const std::string& name) {
    const Command* command = FindCommand(name);
    // The row of help has a null text, so it gets the command list; so does an unknown or empty
    // name, without an error.
    if (command != nullptr && command->help != nullptr)
        return command->help;
    // The command list: synopses in a column of 24, a long one on a line of its own.
    constexpr size_t kColumn = 24;
    std::string text = kMainHelpHead;
    for (const Command& entry : Commands()) {
        std::string synopsis = entry.synopsis;
        text += "  " + synopsis;
        // The test also keeps the unsigned subtraction from wrapping. "run JOBLIST" has 11
        // characters and gets 13 blanks; "scan JOBLIST --workpiece DIR" has 28, so its summary
        // goes to the next line behind 26 blanks. Both summaries start after 26 characters.
        text += synopsis.size() + 2 <= kColumn ? std::string(kColumn - synopsis.size(), ' ')
                                               : "\n" + std::string(kColumn + 2, ' ');
        text += std::string(entry.summary) + "\n";
    }
    return text + kMainHelpTail;
}

}  // namespace joblist_tool
