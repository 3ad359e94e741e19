// Option parsing: "--option value" and "--option=value", anywhere on the line, each option
// checked against the table of the command it is given to.
#include "options.h"

#include <cstdlib>
#include <cstring>

#include "library.h"
#include "suggest.h"

namespace joblist_tool {
namespace {

const char kMainHelp[] = R"(usage: joblist [common options] COMMAND [options] ARGUMENTS

An offline host for job lists: loads the joblist library (libjoblist.so, on
Windows joblist.dll) with the settings of a panel directory and plays the
panel's program manager.

commands:
  run JOBLIST             interpret a job list; print the CommandFile
  scan JOBLIST --workpiece DIR
                          write the SELECT commands of one workpiece directory
  check JOBLIST...        report every faulty line of every job list
  merge PATH              merge TMP.<ext> into a saved part program at its M17
  config                  show what start-up read from the panel directory
  help [COMMAND]          this text, or the help of one command

common options (each also set by an environment variable):
  --panel DIR             tav.ini, NetNames.ini, chan_<lang>.txt    JOBLIST_PANEL (.)
  --drive DIR             program drive for the file service        JOBLIST_DRIVE
  --nc-variables FILE     NC variables for the channel checks       JOBLIST_NC_VARIABLES
  --library FILE          the library to load                       JOBLIST_LIBRARY
  --trace                 trace the service calls on stderr         JOBLIST_TRACE=1
  --json                  print one JSON object on stdout
  -h, --help              this text; "joblist COMMAND --help" for a command
  --version               the version of the command and of its library

A job list named "-" is read from standard input.

exit status: 0 done, 1 faulty lines found or the library reported a failure,
2 wrong command line or no readable job list, 3 library, drive, NC variables
file or TempDir unusable.
)";

const char kRunHelp[] = R"(usage: joblist [common options] run JOBLIST [options]

Opens the job list (an open call), makes step calls until the session ends and
prints the CommandFile on stdout, the result and the line number on stderr.

options:
  --call-type N           call type of the open call (0: new CommandFile; 6:
                          append to <name>.in; 5, 7-9 append to the CommandFile
                          of an earlier call, so alone they give -3)    (0)
  --name NAME             CommandFile name, <TempDir>\NAME.in
                                                  (the job list's base name)
  --default-directory DIR directory of bare program names         (\MPF.DIR)
  --mode MODE             select (2): LOAD/COPY and SELECT commands;
                          unload (3): UNLOAD commands; load (0): LOAD/COPY
                          only; or a number                         (select)
  --format FORMAT         text, json (as --json) or sarif (SARIF 2.1.0)
)";

const char kScanHelp[] = R"(usage: joblist [common options] scan JOBLIST --workpiece DIR [options]

Calls ScanJobForSelects: the SELECT lines whose program lies in the workpiece
directory become the CommandFile, printed on stdout.

options:
  --workpiece DIR         the workpiece directory, e.g. \WKS.DIR\SHAFT.WPD
                          (slashes are taken as backslashes)
  --name NAME             CommandFile name       (the job list's base name)
  --format FORMAT         text, json (as --json) or sarif (SARIF 2.1.0)
)";

const char kCheckHelp[] = R"(usage: joblist [common options] check JOBLIST... [options]

Reports every faulty line of every job list as
FILE:LINE:COLUMN: error: MEANING: WHY [CODE], judged by the library itself:
after a faulty line the job list is run again from the next line on. Lines
that the library leaves out without a word get a warning. Exit status 1 when
any line is faulty.

options:
  --default-directory DIR directory of bare program names         (\MPF.DIR)
  --mode MODE             as for run                                (select)
  --format FORMAT         text, json (as --json) or sarif (SARIF 2.1.0)
)";

const char kMergeHelp[] = R"(usage: joblist [common options] merge PATH [options]

Calls WpSavMergeFiles for the saved part program PATH: the temporary file
TMP.<ext> beside it is written over PATH from its M17 on and then deleted.
Reports the sizes before and after and whether the temporary file was consumed.

options:
  --dry-run               show what the merge would change; change nothing
)";

const char kConfigHelp[] = R"(usage: joblist [common options] config

Shows what start-up read from the panel directory: the settings of tav.ini,
the connected NCs, the channel sets and channels of NetNames.ini with their
display texts, and the message that the library gave on a faulty channel
configuration (exit status 1 then).
)";

// The commands an option belongs to.
enum CommandBits : unsigned {
    kRun = 1,
    kScan = 2,
    kCheck = 4,
    kMerge = 8,
    kConfig = 16,
    kJobCommands = kRun | kScan | kCheck,
    kEveryCommand = kJobCommands | kMerge | kConfig,
};

struct CommandName {
    const char* name;
    unsigned bit;
};

constexpr CommandName kCommands[] = {
    {"run", kRun}, {"scan", kScan}, {"check", kCheck}, {"merge", kMerge}, {"config", kConfig},
};

enum class Field {
    kPanel,
    kDrive,
    kNcVariables,
    kLibrary,
    kTrace,
    kJson,
    kFormat,
    kHelp,
    kVersion,
    kCallType,
    kName,
    kDefaultDirectory,
    kMode,
    kWorkpiece,
    kDryRun,
};

struct OptionEntry {
    const char* name;
    bool takesValue;
    unsigned commands;
    Field field;
};

// The one table of options: the help texts above, the completion file and the checks below
// follow it.
constexpr OptionEntry kOptionTable[] = {
    {"--panel", true, kEveryCommand, Field::kPanel},
    {"--drive", true, kEveryCommand, Field::kDrive},
    {"--nc-variables", true, kEveryCommand, Field::kNcVariables},
    {"--library", true, kEveryCommand, Field::kLibrary},
    {"--trace", false, kEveryCommand, Field::kTrace},
    {"--json", false, kEveryCommand, Field::kJson},
    {"--help", false, kEveryCommand, Field::kHelp},
    {"-h", false, kEveryCommand, Field::kHelp},
    {"--version", false, kEveryCommand, Field::kVersion},
    {"--format", true, kJobCommands, Field::kFormat},
    {"--call-type", true, kRun, Field::kCallType},
    {"--name", true, kRun | kScan, Field::kName},
    {"--default-directory", true, kRun | kCheck, Field::kDefaultDirectory},
    {"--mode", true, kRun | kCheck, Field::kMode},
    {"--workpiece", true, kScan, Field::kWorkpiece},
    {"--dry-run", false, kMerge, Field::kDryRun},
};

struct EnvironmentOption {
    const char* variable;
    std::string Options::*field;
};

constexpr EnvironmentOption kEnvironmentOptions[] = {
    {"JOBLIST_PANEL", &Options::panel},
    {"JOBLIST_DRIVE", &Options::drive},
    {"JOBLIST_NC_VARIABLES", &Options::ncVariables},
    {"JOBLIST_LIBRARY", &Options::library},
};

bool ParseInt(const std::string& text, int& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || parsed < -32768 || parsed > 32767)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseMode(const std::string& text, int& mode) {
    if (text == "select")
        mode = 2;
    else if (text == "unload")
        mode = 3;
    else if (text == "load")
        mode = 0;
    else
        return ParseInt(text, mode);
    return true;
}

bool ParseFormat(const std::string& text, OutputFormat& format) {
    if (text == "text")
        format = OutputFormat::kText;
    else if (text == "json")
        format = OutputFormat::kJson;
    else if (text == "sarif")
        format = OutputFormat::kSarif;
    else
        return false;
    return true;
}

const OptionEntry* FindOption(const std::string& name) {
    for (const OptionEntry& entry : kOptionTable) {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

unsigned CommandBit(const std::string& command) {
    for (const CommandName& entry : kCommands) {
        if (command == entry.name)
            return entry.bit;
    }
    return 0;
}

std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (const OptionEntry& entry : kOptionTable)
        names.push_back(entry.name);
    return names;
}

std::string UnknownOptionMessage(const std::string& option) {
    std::string message = "unknown option " + option;
    std::string nearest = SuggestionText(Suggestions(option, OptionNames()));
    return nearest.empty() ? message : message + "; did you mean " + nearest + "?";
}

bool Apply(const OptionEntry& entry, const std::string& value, Options& options,
           std::string& error) {
    switch (entry.field) {
        case Field::kPanel:
            options.panel = value;
            break;
        case Field::kDrive:
            options.drive = value;
            break;
        case Field::kNcVariables:
            options.ncVariables = value;
            break;
        case Field::kLibrary:
            options.library = value;
            break;
        case Field::kTrace:
            options.trace = true;
            break;
        case Field::kJson:
            options.format = OutputFormat::kJson;
            break;
        case Field::kHelp:
            options.help = true;
            break;
        case Field::kVersion:
            options.version = true;
            break;
        case Field::kName:
            options.name = value;
            break;
        case Field::kDefaultDirectory:
            options.defaultDirectory = value;
            break;
        case Field::kWorkpiece:
            options.workpiece = value;
            break;
        case Field::kDryRun:
            options.dryRun = true;
            break;
        case Field::kFormat:
            if (!ParseFormat(value, options.format))
                error = "--format needs text, json or sarif, not '" + value + "'";
            break;
        case Field::kCallType:
            if (!ParseInt(value, options.callType))
                error = "--call-type needs a number from -32768 to 32767, not '" + value + "'";
            break;
        case Field::kMode:
            if (!ParseMode(value, options.mode))
                error = "--mode needs select, unload, load or a number, not '" + value + "'";
            break;
    }
    options.json = options.format == OutputFormat::kJson;
    return error.empty();
}

void ReadEnvironment(Options& options) {
    for (const EnvironmentOption& entry : kEnvironmentOptions) {
        const char* value = std::getenv(entry.variable);
        if (value != nullptr && *value != '\0')
            options.*entry.field = value;
    }
    const char* trace = std::getenv("JOBLIST_TRACE");
    options.trace = trace != nullptr && std::strcmp(trace, "1") == 0;
}

// Every option given must belong to the command; checked once the command is known, since
// options may stand before it.
bool CheckOptionsOfCommand(const std::vector<const OptionEntry*>& given, const Options& options,
                           std::string& error) {
    unsigned bit = CommandBit(options.command);
    if (bit == 0)
        return true;
    for (const OptionEntry* entry : given) {
        if ((entry->commands & bit) == 0) {
            error = std::string(entry->name) + " is not an option of " + options.command +
                    "; see joblist " + options.command + " --help";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    ReadEnvironment(options);
    std::vector<const OptionEntry*> given;
    bool optionsEnded = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            words.push_back(argument);
            continue;
        }
        size_t equals = argument.find('=');
        std::string name = argument.substr(0, equals);
        const OptionEntry* entry = FindOption(name);
        if (entry == nullptr) {
            error = UnknownOptionMessage(name);
            return false;
        }
        given.push_back(entry);
        if (!entry->takesValue) {
            if (equals != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
            Apply(*entry, "", options, error);
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 == argc) {
            error = name + " needs a value";
            return false;
        } else {
            value = argv[++i];
        }
        if (!Apply(*entry, value, options, error))
            return false;
    }
    // "joblist help [COMMAND]" is "joblist [COMMAND] --help".
    size_t first = 0;
    if (!words.empty() && words[0] == "help") {
        options.help = true;
        first = 1;
    }
    if (first < words.size()) {
        options.command = words[first];
        options.arguments.assign(words.begin() + long(first) + 1, words.end());
    }
    if (options.panel.empty())
        options.panel = DefaultPanelDirectory();
    if (options.help && first == 1 && options.arguments.size() > 0) {
        error = "help takes one command";
        return false;
    }
    if (!options.command.empty() && !IsCommand(options.command) && !options.version) {
        error = UnknownCommandMessage(options.command);
        return false;
    }
    return CheckOptionsOfCommand(given, options, error);
}

bool IsCommand(const std::string& name) {
    return CommandBit(name) != 0;
}

std::string UnknownCommandMessage(const std::string& name) {
    std::vector<std::string> names;
    for (const CommandName& entry : kCommands)
        names.push_back(entry.name);
    names.push_back("help");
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

const char* HelpText(const std::string& command) {
    if (command == "run")
        return kRunHelp;
    if (command == "scan")
        return kScanHelp;
    if (command == "check")
        return kCheckHelp;
    if (command == "merge")
        return kMergeHelp;
    if (command == "config")
        return kConfigHelp;
    return kMainHelp;
}

}  // namespace joblist_tool
