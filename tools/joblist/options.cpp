// Option parsing: "--option value" and "--option=value", anywhere on the line.
#include "options.h"

#include <cstdlib>
#include <cstring>

namespace joblist_tool {
namespace {

const char kMainHelp[] = R"(usage: joblist [common options] COMMAND [options] ARGUMENTS

An offline host for job lists: loads libjoblist.so with the settings of a panel
directory and plays the panel's program manager.

commands:
  run JOBLIST             interpret a job list; print the CommandFile
  scan JOBLIST --workpiece DIR
                          write the SELECT commands of one workpiece directory
  check JOBLIST...        report every faulty line of every job list
  merge PATH              merge TMP.<ext> into a saved part program at its M17
  config                  show what start-up read from the panel directory

common options (each also set by an environment variable):
  --panel DIR             tav.ini, NetNames.ini, chan_<lang>.txt    JOBLIST_PANEL (.)
  --drive DIR             program drive for the file service        JOBLIST_DRIVE
  --nc-variables FILE     NC variables for the channel checks       JOBLIST_NC_VARIABLES
  --library FILE          the library to load                       JOBLIST_LIBRARY
  --trace                 trace the service calls on stderr         JOBLIST_TRACE=1
  --json                  print one JSON object on stdout
  -h, --help              this text; "joblist COMMAND --help" for a command

exit status: 0 done, 1 the library reported a failure or a faulty line,
2 wrong command line, 3 library, drive or NC variables file unusable.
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
)";

const char kScanHelp[] = R"(usage: joblist [common options] scan JOBLIST --workpiece DIR [options]

Calls ScanJobForSelects: the SELECT lines whose program lies in the workpiece
directory become the CommandFile, printed on stdout.

options:
  --workpiece DIR         the workpiece directory, e.g. \WKS.DIR\SHAFT.WPD
                          (slashes are taken as backslashes)
  --name NAME             CommandFile name       (the job list's base name)
)";

const char kCheckHelp[] = R"(usage: joblist [common options] check JOBLIST... [options]

Reports every faulty line of every job list as FILE:LINE: MEANING (CODE): TEXT,
judged by the library itself: after a faulty line the job list is run again
from the next line on. Exit status 1 when any line is faulty.

options:
  --default-directory DIR directory of bare program names         (\MPF.DIR)
  --mode MODE             as for run                                (select)
)";

const char kMergeHelp[] = R"(usage: joblist [common options] merge PATH

Calls WpSavMergeFiles for the saved part program PATH: the temporary file
TMP.<ext> beside it is written over PATH from its M17 on and then deleted.
Reports the sizes before and after and whether the temporary file was consumed.
)";

const char kConfigHelp[] = R"(usage: joblist [common options] config

Shows what start-up read from the panel directory: the settings of tav.ini,
the connected NCs, the channel sets and channels of NetNames.ini with their
display texts, and the message that the library gave on a faulty channel
configuration (exit status 1 then).
)";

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

bool TakesValue(const std::string& option) {
    static const char* const kValueOptions[] = {
        "--panel",     "--drive", "--nc-variables",      "--library",
        "--call-type", "--name",  "--default-directory", "--mode",
        "--workpiece"};
    for (const char* known : kValueOptions) {
        if (option == known)
            return true;
    }
    return false;
}

bool ApplyValue(const std::string& option, const std::string& value, Options& options,
                std::string& error) {
    if (option == "--panel")
        options.panel = value;
    else if (option == "--drive")
        options.drive = value;
    else if (option == "--nc-variables")
        options.ncVariables = value;
    else if (option == "--library")
        options.library = value;
    else if (option == "--name")
        options.name = value;
    else if (option == "--default-directory")
        options.defaultDirectory = value;
    else if (option == "--workpiece")
        options.workpiece = value;
    else if (option == "--call-type" && !ParseInt(value, options.callType))
        error = "--call-type needs a number from -32768 to 32767, not '" + value + "'";
    else if (option == "--mode" && !ParseMode(value, options.mode))
        error = "--mode needs select, unload, load or a number, not '" + value + "'";
    return error.empty();
}

bool ApplyFlag(const std::string& option, Options& options) {
    if (option == "--json")
        options.json = true;
    else if (option == "--trace")
        options.trace = true;
    else if (option == "--dry-run")
        options.dryRun = true;
    else if (option == "--help" || option == "-h")
        options.help = true;
    else
        return false;
    return true;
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

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    ReadEnvironment(options);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (options.command.empty())
                options.command = argument;
            else
                options.arguments.push_back(argument);
            continue;
        }
        if (ApplyFlag(argument, options))
            continue;
        size_t equals = argument.find('=');
        std::string option = argument.substr(0, equals);
        if (!TakesValue(option)) {
            error = "unknown option " + option;
            return false;
        }
        if (equals != std::string::npos) {
            if (!ApplyValue(option, argument.substr(equals + 1), options, error))
                return false;
            continue;
        }
        if (i + 1 == argc) {
            error = option + " needs a value";
            return false;
        }
        if (!ApplyValue(option, argv[++i], options, error))
            return false;
    }
    if (options.panel.empty())
        options.panel = ".";
    return true;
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
