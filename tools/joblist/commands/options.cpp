// The parse of the command line: options may stand before the command word, as they always
// could, so the command word is moved to the front; what CLI11 refuses is caught once and
// reworded.
#include "commands/options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "commands/command_line.h"
#include "commands/command_table.h"
#include "host/library.h"
#include "host/project_file.h"
#include "support/suggest.h"

namespace joblist_tool {

bool CommandLine::Parse(int argc, char** argv, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t word = CommandWord(args);
    bool worded = word < args.size();  // CLI11 takes the arguments away as it reads them
    CLI::App* command = worded ? Known(args[word]) : nullptr;
    if (command != nullptr)
        std::rotate(args.begin(), args.begin() + long(word), args.begin() + long(word) + 1);
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    try {
        app_.parse(args);
    } catch (const CLI::ArgumentMismatch& fault) {
        // The values ran out: "NAME: 1 required TYPE missing". Named as given when the
        // option is the last word ("-o needs a value").
        std::string what = fault.what();
        std::string name = what.substr(0, what.find(':'));
        std::string last = std::string(argv[argc - 1]).substr(0, name.find('='));
        if (AnyOption(last) != nullptr && AnyOption(last) == AnyOption(name))
            name = last;
        error = name + " needs a value";
        return false;
    } catch (const CLI::ValidationError& fault) {
        // Our validators' wording, after CLI11's "NAME: ".
        std::string what = fault.what();
        size_t colon = what.find(": ");
        error = colon == std::string::npos ? what : what.substr(colon + 2);
        return false;
    } catch (const CLI::ParseError& fault) {
        error = fault.what();
        return false;
    }
    // From here on, but for an unknown option, the faults are those of the command named:
    // the error tells it.
    bool version = version_->count() > 0;
    if (!CheckExtras(command, error))
        return false;
    if (command == nullptr && worded && !version) {
        options_.command = argv[1 + word];
        error = UnknownCommandMessage(options_.command);
        return false;
    }
    std::string name = command == nullptr ? "" : command->get_name();
    std::vector<std::string> words =
        command == nullptr ? std::vector<std::string>() : words_[command->get_name()];
    options_.help = help_->count() > 0;
    // "joblist help [COMMAND]" is "joblist [COMMAND] --help".
    if (name == "help") {
        options_.help = true;
        name = words.empty() ? "" : words[0];
        options_.command = name;
        if (words.size() > 1) {
            error = "help takes one command";
            return false;
        }
        words.clear();
        const Command* helped = FindCommand(name);
        if (!name.empty() && (helped == nullptr || helped->help == nullptr) && !version) {
            error = UnknownCommandMessage(name);
            return false;
        }
    }
    options_.command = name;
    options_.arguments = words;
    options_.version = version;
    const char* trace = std::getenv("JOBLIST_TRACE");
    options_.trace = trace_->count() > 0 || (trace != nullptr && std::strcmp(trace, "1") == 0);
    options_.dryRun = Count(command, "--dry-run");
    options_.panelTempDir = Count(command, "--panel-tempdir");
    options_.explain = Count(command, "--explain");
    options_.fix = Count(command, "--fix");
    options_.watch = Count(command, "--watch");
    options_.libraryDefaults = Count(command, "--library-defaults");
    options_.json = options_.format == OutputFormat::kJson;
    // --explain is a table of text; the other forms hold its lines in their own way, so asking for
    // both is refused rather than one of them dropped without a word.
    if (options_.explain && options_.format != OutputFormat::kText) {
        error =
            "--explain prints a table of text and goes with no other format (the lines of "
            "--json and of a page hold what it shows)";
        return false;
    }
    // A page is one document, and standard input is read once: neither can be watched.
    if (options_.watch && options_.format == OutputFormat::kHtml) {
        error =
            "--watch writes a report on every change and goes with no --format html, which "
            "is one page";
        return false;
    }
    if (options_.watch && std::find(options_.arguments.begin(), options_.arguments.end(), "-") !=
                              options_.arguments.end()) {
        error = "--watch watches files; standard input (-) is read once";
        return false;
    }
    // What no option gave comes from the project file above the job list (project_file.h).
    ApplyProjectFile(options_);
    options_.panelNamed = !options_.panel.empty();
    if (options_.panel.empty())
        options_.panel = DefaultPanelDirectory();
    return true;
}

bool CommandLine::Count(const CLI::App* command, const std::string& flag) {
    const CLI::Option* option = command == nullptr ? nullptr : command->get_option_no_throw(flag);
    return option != nullptr && option->count() > 0;
}

// A command's subcommand, or null.
CLI::App* CommandLine::Known(const std::string& word) {
    for (CLI::App* command : app_.get_subcommands({})) {
        if (command->get_name() == word)
            return command;
    }
    return nullptr;
}

// The option of that name of the main app or of any command, or null.
const CLI::Option* CommandLine::AnyOption(const std::string& name) const {
    const CLI::Option* option = app_.get_option_no_throw(name);
    for (const CLI::App* command : app_.get_subcommands({})) {
        if (option == nullptr)
            option = command->get_option_no_throw(name);
    }
    return option;
}

// The index of the command word: the first word that is neither an option nor an option's
// value, or the word after "--"; args.size() when there is none.
size_t CommandLine::CommandWord(const std::vector<std::string>& args) const {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--")
            return i + 1;
        if (arg.size() < 2 || arg[0] != '-')
            return i;
        const CLI::Option* option = arg.find('=') == std::string::npos ? AnyOption(arg) : nullptr;
        if (option != nullptr && option->get_expected_min() > 0)
            ++i;
    }
    return args.size();
}

// What CLI11 did not take: unknown options, options of another command, and the "--" that
// ended the options. An option of some command, given with none, waits for the unknown
// command word.
bool CommandLine::CheckExtras(const CLI::App* command, std::string& error) {
    for (const std::string& extra : app_.remaining(true)) {
        if (extra == "--" || extra.size() < 2 || extra[0] != '-')
            continue;
        std::string name = extra.substr(0, extra.find('='));
        if (AnyOption(name) == nullptr) {
            error = UnknownOptionMessage(name);
            return false;
        }
        if (command != nullptr) {
            options_.command = command->get_name();
            error = name + " is not an option of " + command->get_name() + "; see joblist " +
                    command->get_name() + " --help";
            return false;
        }
    }
    return true;
}

std::string CommandLine::UnknownOptionMessage(const std::string& option) const {
    std::vector<std::string> names;
    std::vector<const CLI::App*> apps = {&app_};
    for (const CLI::App* command : app_.get_subcommands({}))
        apps.push_back(command);
    for (const CLI::App* app : apps) {
        for (const CLI::Option* known : app->get_options()) {
            for (const std::string& name : known->get_lnames())
                names.push_back("--" + name);
            for (const std::string& name : known->get_snames())
                names.push_back("-" + name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string message = "unknown option " + option;
    std::string nearest = SuggestionText(Suggestions(option, names));
    return nearest.empty() ? message : message + "; did you mean " + nearest + "?";
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    CommandLine commandLine(options);
    return commandLine.Parse(argc, argv, error);
}

}  // namespace joblist_tool
