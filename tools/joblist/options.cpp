// Option parsing: CLI11 reads "--option value" and "--option=value", anywhere on the line; each
// option is then checked against the commands it belongs to, with our own messages.
#include "options.h"

#include <CLI/CLI.hpp>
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
  --output FILE, -o FILE  keep the CommandFile at FILE (with an appending
                          call type, FILE is what is appended to)
  --panel-tempdir         write the CommandFile and the ListingFile in the
                          panel's TempDir, as the panel does, instead of a
                          private folder removed at exit
)";

const char kScanHelp[] = R"(usage: joblist [common options] scan JOBLIST --workpiece DIR [options]

Calls ScanJobForSelects: the SELECT lines whose program lies in the workpiece
directory become the CommandFile, printed on stdout.

options:
  --workpiece DIR         the workpiece directory, e.g. \WKS.DIR\SHAFT.WPD
                          (slashes are taken as backslashes)
  --name NAME             CommandFile name       (the job list's base name)
  --format FORMAT         text, json (as --json) or sarif (SARIF 2.1.0)
  --output FILE, -o FILE  keep the CommandFile at FILE
  --panel-tempdir         write the CommandFile in the panel's TempDir, as the
                          panel does, instead of a private folder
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
  --panel-tempdir         write the CommandFile and the ListingFile in the
                          panel's TempDir instead of a private folder
)";

const char kMergeHelp[] = R"(usage: joblist [common options] merge PATH [options]

Calls WpSavMergeFiles for the saved part program PATH: the temporary file
TMP.<ext> beside it is written over PATH from its M17 on and then deleted.
Reports the sizes before and after and whether the temporary file was consumed.

options:
  --dry-run               show what the merge would change; change nothing
)";

const char kConfigHelp[] = R"(usage: joblist [common options] config [--format FORMAT]

Shows what start-up read from the panel directory: the settings of tav.ini,
the connected NCs, the channel sets and channels of NetNames.ini with their
display texts, and the message that the library gave on a faulty channel
configuration (exit status 1 then).

  --format FORMAT         text, json (as --json) or html: one self-contained page
                          of the channel menu, sets by channels, in every language
                          file of the panel directory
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
    else if (text == "html")
        format = OutputFormat::kHtml;
    else
        return false;
    return true;
}

unsigned CommandBit(const std::string& command) {
    for (const CommandName& entry : kCommands) {
        if (command == entry.name)
            return entry.bit;
    }
    return 0;
}

std::string OptionName(const CLI::Option& option) {
    return option.get_lnames().empty() ? "-" + option.get_snames().front()
                                       : "--" + option.get_lnames().front();
}

// The command line as CLI11 sees it: one app that knows every option of every command, since
// options may stand before the command word; which command an option belongs to is checked once
// the command is known. The help texts above are ours: CLI11's own help flag is removed.
class CommandLine {
  public:
    explicit CommandLine(Options& options) : options_(options) {
        app_.set_help_flag();
        app_.allow_extras();  // unknown options are reported below, with a suggestion
        app_.allow_windows_style_options(false);  // "/WKS.DIR/..." is a value, not an option
        Value(app_.add_option("--panel", options.panel)->envname("JOBLIST_PANEL"), kEveryCommand);
        Value(app_.add_option("--drive", options.drive)->envname("JOBLIST_DRIVE"), kEveryCommand);
        Value(
            app_.add_option("--nc-variables", options.ncVariables)->envname("JOBLIST_NC_VARIABLES"),
            kEveryCommand);
        Value(app_.add_option("--library", options.library)->envname("JOBLIST_LIBRARY"),
              kEveryCommand);
        trace_ = Flag(app_.add_flag("--trace"), kEveryCommand);
        json_ = Flag(app_.add_flag("--json"), kEveryCommand);
        help_ = Flag(app_.add_flag("-h,--help"), kEveryCommand);
        version_ = Flag(app_.add_flag("--version"), kEveryCommand);
        format_ = Value(app_.add_option("--format"), kJobCommands | kConfig);
        callType_ = Value(app_.add_option("--call-type"), kRun);
        Value(app_.add_option("--name", options.name), kRun | kScan);
        Value(app_.add_option("--default-directory", options.defaultDirectory), kRun | kCheck);
        mode_ = Value(app_.add_option("--mode"), kRun | kCheck);
        Value(app_.add_option("--workpiece", options.workpiece), kScan);
        dryRun_ = Flag(app_.add_flag("--dry-run"), kMerge);
        Value(app_.add_option("-o,--output", options.output), kRun | kScan);
        panelTempDir_ = Flag(app_.add_flag("--panel-tempdir"), kJobCommands);
        app_.add_option("words", words_);
    }

    bool Parse(int argc, char** argv, std::string& error) {
        try {
            app_.parse(argc, argv);
        } catch (const CLI::ArgumentMismatch&) {
            // The values ran out: the last word is an option that needs one.
            std::string last = argv[argc - 1];
            error = last.substr(0, last.find('=')) + " needs a value";
            return false;
        } catch (const CLI::ParseError& fault) {
            error = fault.what();
            return false;
        }
        // What CLI11 did not take: unknown options, and the "--" that ended the options.
        for (const std::string& extra : app_.remaining()) {
            if (extra != "--") {
                error = UnknownOptionMessage(extra.substr(0, extra.find('=')));
                return false;
            }
        }
        return ApplyFlags(error) && ApplyValues(error) && ApplyWords(error) &&
               CheckOptionsOfCommand(error);
    }

  private:
    CLI::Option* Value(CLI::Option* option, unsigned commands) {
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        declared_.push_back({option, commands});
        return option;
    }

    CLI::Option* Flag(CLI::Option* option, unsigned commands) {
        declared_.push_back({option, commands});
        return option;
    }

    std::string UnknownOptionMessage(const std::string& option) const {
        std::vector<std::string> names;
        for (const CLI::Option* known : app_.get_options()) {
            for (const std::string& name : known->get_lnames())
                names.push_back("--" + name);
            for (const std::string& name : known->get_snames())
                names.push_back("-" + name);
        }
        std::string message = "unknown option " + option;
        std::string nearest = SuggestionText(Suggestions(option, names));
        return nearest.empty() ? message : message + "; did you mean " + nearest + "?";
    }

    // CLI11 keeps "--trace=VALUE" as the flag's result; a flag takes none.
    bool ApplyFlags(std::string& error) {
        for (const Declared& entry : declared_) {
            if (entry.option->get_expected_max() != 0)
                continue;
            for (const std::string& result : entry.option->results()) {
                if (result != "true") {
                    error = OptionName(*entry.option) + " takes no value";
                    return false;
                }
            }
        }
        const char* trace = std::getenv("JOBLIST_TRACE");
        options_.trace = trace_->count() > 0 || (trace != nullptr && std::strcmp(trace, "1") == 0);
        options_.help = help_->count() > 0;
        options_.version = version_->count() > 0;
        options_.dryRun = dryRun_->count() > 0;
        options_.panelTempDir = panelTempDir_->count() > 0;
        return true;
    }

    // The values that CLI11 keeps as text, each checked in the order given; --json and --format
    // set the same thing, so the later one wins.
    bool ApplyValues(std::string& error) {
        std::vector<std::pair<const CLI::Option*, size_t>> seen;
        for (const CLI::Option* option : app_.parse_order()) {
            size_t index = 0;
            for (auto& entry : seen) {
                if (entry.first == option)
                    index = ++entry.second;
            }
            if (index == 0)
                seen.push_back({option, 0});
            const std::string* value =
                index < option->results().size() ? &option->results()[index] : nullptr;
            if (option == json_) {
                options_.format = OutputFormat::kJson;
            } else if (option == format_ && !ParseFormat(*value, options_.format)) {
                error = "--format needs text, json, sarif or html, not '" + *value + "'";
            } else if (option == callType_ && !ParseInt(*value, options_.callType)) {
                error = "--call-type needs a number from -32768 to 32767, not '" + *value + "'";
            } else if (option == mode_ && !ParseMode(*value, options_.mode)) {
                error = "--mode needs select, unload, load or a number, not '" + *value + "'";
            }
            options_.json = options_.format == OutputFormat::kJson;
            if (!error.empty())
                return false;
        }
        return true;
    }

    // "joblist help [COMMAND]" is "joblist [COMMAND] --help".
    bool ApplyWords(std::string& error) {
        size_t first = 0;
        if (!words_.empty() && words_[0] == "help") {
            options_.help = true;
            first = 1;
        }
        if (first < words_.size()) {
            options_.command = words_[first];
            options_.arguments.assign(words_.begin() + long(first) + 1, words_.end());
        }
        if (options_.panel.empty())
            options_.panel = DefaultPanelDirectory();
        if (options_.help && first == 1 && options_.arguments.size() > 0) {
            error = "help takes one command";
            return false;
        }
        if (!options_.command.empty() && !IsCommand(options_.command) && !options_.version) {
            error = UnknownCommandMessage(options_.command);
            return false;
        }
        return true;
    }

    // Every option given must belong to the command; the first one given that does not is named.
    bool CheckOptionsOfCommand(std::string& error) const {
        unsigned bit = CommandBit(options_.command);
        if (bit == 0)
            return true;
        for (const CLI::Option* option : app_.parse_order()) {
            for (const Declared& entry : declared_) {
                if (entry.option == option && (entry.commands & bit) == 0) {
                    error = OptionName(*option) + " is not an option of " + options_.command +
                            "; see joblist " + options_.command + " --help";
                    return false;
                }
            }
        }
        return CheckFormatOfCommand(bit, error);
    }

    // config writes text, JSON or a page; run, scan and check text, JSON or SARIF.
    bool CheckFormatOfCommand(unsigned bit, std::string& error) const {
        bool page = options_.format == OutputFormat::kHtml;
        bool sarif = options_.format == OutputFormat::kSarif;
        if ((bit == kConfig && sarif) || ((bit & kJobCommands) != 0 && page)) {
            error = std::string("--format ") + (page ? "html" : "sarif") + " is not a format of " +
                    options_.command + "; see joblist " + options_.command + " --help";
            return false;
        }
        return true;
    }

    struct Declared {
        const CLI::Option* option;
        unsigned commands;
    };

    Options& options_;
    CLI::App app_;
    std::vector<Declared> declared_;
    std::vector<std::string> words_;
    const CLI::Option* trace_ = nullptr;
    const CLI::Option* json_ = nullptr;
    const CLI::Option* help_ = nullptr;
    const CLI::Option* version_ = nullptr;
    const CLI::Option* dryRun_ = nullptr;
    const CLI::Option* panelTempDir_ = nullptr;
    const CLI::Option* format_ = nullptr;
    const CLI::Option* callType_ = nullptr;
    const CLI::Option* mode_ = nullptr;
};

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    CommandLine commandLine(options);
    return commandLine.Parse(argc, argv, error);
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
