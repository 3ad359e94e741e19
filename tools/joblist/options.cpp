// Option parsing with CLI11: one subcommand for each command, owning its options; the common
// options belong to the main app and reach every subcommand by fallthrough. Values are checked by
// CLI11's validators, worded in our own voice; what CLI11 refuses is caught once and reworded.
#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "commands.h"
#include "library.h"
#include "project_file.h"
#include "suggest.h"

namespace joblist_tool {
namespace {

// HelpText prints this head, then one row for each entry of Commands(), then kMainHelpTail, so a
// new command appears in the list without a change here. The text ends in a newline after
// "commands:", so the first row starts on a line of its own.
const char kMainHelpHead[] = R"(usage: joblist [common options] COMMAND [options] ARGUMENTS

An offline host for job lists: loads the joblist library (libjoblist.so, on
Windows joblist.dll) with the settings of a panel directory and plays the
panel's program manager.

commands:
)";

// Starts with a newline, which after the newline of the last command row gives the blank line
// before the common options.
const char kMainHelpTail[] = R"(
common options (each also set by an environment variable):
  --panel DIR             tav.ini, NetNames.ini, chan_<lang>.txt    JOBLIST_PANEL (.)
  --drive DIR             program drive for the file service        JOBLIST_DRIVE
  --nc-variables FILE     NC variables for the channel checks       JOBLIST_NC_VARIABLES
  --library FILE          the library to load                       JOBLIST_LIBRARY
  --provider FILE         the panel's profile provider to load      JOBLIST_PROVIDER
                          (none unless named)
  --trace                 trace the service calls on stderr         JOBLIST_TRACE=1
  --json                  print one JSON object on stdout
  -h, --help              this text; "joblist COMMAND --help" for a command
  --version               the version of the command and of its library

A job list named "-" is read from standard input.

exit status: 0 done, 1 faulty lines found or the library reported a failure,
2 wrong command line or no readable job list, 3 no panel (tav.ini or
NetNames.ini missing), library, provider, drive, NC variables file, TempDir or
joblist.ini unusable.
)";

// Reached through the `help` field of the command's entry in Commands(). The options described
// here are registered separately in the CommandLine constructor, and nothing ties the two
// together, so an option added or renamed must be changed in both places.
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
  --format FORMAT         text, json (as --json), sarif (SARIF 2.1.0) or html:
                          one self-contained page of the lines
  --output FILE, -o FILE  keep the CommandFile at FILE (with an appending
                          call type, FILE is what is appended to)
  --panel-tempdir         write the CommandFile and the ListingFile in the
                          panel's TempDir, as the panel does, instead of a
                          private folder removed at exit
  --explain               print a table instead of the CommandFile: each job
                          line beside the command lines it wrote, or why it
                          wrote none, and what the services answered for it
  --color WHEN            colour the table: auto (on a terminal, unless
                          NO_COLOR is set), always or never           (auto)
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
)";

const char kScanHelp[] = R"(usage: joblist [common options] scan JOBLIST --workpiece DIR [options]

Calls ScanJobForSelects: the SELECT lines whose program lies in the workpiece
directory become the CommandFile, printed on stdout.

options:
  --workpiece DIR         the workpiece directory, e.g. \WKS.DIR\SHAFT.WPD
                          (slashes are taken as backslashes)
  --name NAME             CommandFile name       (the job list's base name)
  --format FORMAT         text, json (as --json), sarif (SARIF 2.1.0) or html:
                          one self-contained page of the lines
  --output FILE, -o FILE  keep the CommandFile at FILE
  --panel-tempdir         write the CommandFile in the panel's TempDir, as the
                          panel does, instead of a private folder
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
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
  --format FORMAT         text, json (as --json), sarif (SARIF 2.1.0) or html:
                          one self-contained page of the lines
  --panel-tempdir         write the CommandFile and the ListingFile in the
                          panel's TempDir instead of a private folder
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
)";

const char kMergeHelp[] = R"(usage: joblist [common options] merge PATH [options]

Calls WpSavMergeFiles for the saved part program PATH: the temporary file
TMP.<ext> beside it is written over PATH from its M17 on and then deleted.
Reports the sizes before and after and whether the temporary file was consumed.

options:
  --dry-run               show what the merge would change; change nothing
)";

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

const char kCompletionHelp[] = R"(usage: joblist completion

Prints the bash completion of joblist, made from the command's own table of
commands and options; installed as share/bash-completion/completions/joblist.
To use it in a shell of one's own: source <(joblist completion)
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

const char kLspHelp[] = R"(usage: joblist [common options] lsp

A language server for editors (LSP 3.17, JSON-RPC on stdin and stdout): the
diagnostics of check as a job list is typed, the analysis of a line on hover,
completion of command words, channel sets, channels, NCs and programs, go to
definition, quick fixes and semantic tokens.

Where the panel is: the editor's settings (initializationOptions,
workspace/didChangeConfiguration: panel, drive, ncVariables) win over the
common options, which win over a joblist.ini above the job list.

options:
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
)";

// Lower bound for --mode and --call-type. CLI::Range includes both ends, so -32768 itself is
// accepted.
constexpr int kInt16Min = -32768;
constexpr int kInt16Max = 32767;

// A validator that runs CLI11's `check` and, when it refuses a value, says why in `wording`'s
// words instead of CLI11's. `accepts`, when given, must also hold for the value as it was given.
CLI::Validator Worded(const CLI::Validator& check,
                      std::function<std::string(const std::string&)> wording,
                      std::function<bool(const std::string&)> accepts = nullptr) {
    // The lambda keeps copies of all three parts, because the validator lives on inside an option
    // long after the arguments of this call are gone.
    return CLI::Validator(
        [check, wording, accepts](std::string& value) {
            // `check` may be a transformer, which rewrites the value in place. The copy keeps what
            // the user typed, for `accepts` and for the message.
            std::string given = value;
            // `accepts` is asked first and sees the untouched text; when it refuses, `check` does
            // not run at all. An empty string from a CLI11 validator means that the value passed,
            // so any text is a refusal.
            if ((accepts && !accepts(given)) || !check(value).empty()) {
                value = given;
                return wording(given);
            }
            // On success the value keeps what `check` made of it: with a transformer, the name has
            // by now become the number behind it.
            return std::string();
        },
        check.get_description());
}

// A flag takes no value: "--trace=1" is refused, as "--trace" alone gives "true".
CLI::Validator NoValue(const std::string& name) {
    // CLI11 hands a validator the text "true" for a flag that stands alone, so any other text must
    // have come from the command line after an equals sign.
    return CLI::Validator(
        [name](std::string& value) {
            return value == "true" ? std::string() : name + " takes no value";
        },
        "");
}

// Lists alternatives for a message: {"text", "json", "html"} gives "text, json or html", a single
// name stands alone, and an empty list gives an empty text.
std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

using FormatNames = std::map<std::string, OutputFormat>;

// The one table from format name to value. FormatOf takes each command's subset from it and also
// uses it to tell a format of another command from a word that is no format at all.
const FormatNames kAllFormats = {{"text", OutputFormat::kText},
                                 {"json", OutputFormat::kJson},
                                 {"sarif", OutputFormat::kSarif},
                                 {"html", OutputFormat::kHtml}};

// The --format of one command: the names it writes, in the order of its help. A format of
// another command is refused as a fault of this command, but still asked for: `asked` takes both,
// so that the usage error is told in that format (a SARIF log for a tool that reads one; a page
// has no error form, so the format asked before it stays).
CLI::Validator FormatOf(const std::string& command, const std::vector<std::string>& names,
                        Options* asked) {
    FormatNames own;
    // at() throws for a name that the table lacks, so a format listed for a command in the
    // constructor must first be entered in kAllFormats.
    for (const std::string& name : names)
        own[name] = kAllFormats.at(name);
    // The wording below does more than word the fault: it also writes to `asked`. It runs only on
    // a refusal, and `asked` must stay valid for as long as the option that holds this validator.
    return Worded(
        CLI::CheckedTransformer(own),
        [command, names, asked](const std::string& value) {
            // For "config --format sarif" the name is in the full table but not among config's
            // own, so the format becomes SARIF, the command becomes "config" and the message names
            // both. A word such as "xml" is in neither table and leaves `asked` as it was.
            auto known = kAllFormats.find(value);
            if (known != kAllFormats.end()) {
                if (known->second != OutputFormat::kHtml)
                    asked->format = known->second;
                // A refused value makes Parse return from its catch block, before it would set the
                // command itself, so the command is recorded here for whoever reports the error.
                asked->command = command;
                return "--format " + value + " is not a format of " + command + "; see joblist " +
                       command + " --help";
            }
            return "--format needs " + Join(names) + ", not '" + value + "'";
        },
        // Only the names: CheckedTransformer also takes the numbers they stand for.
        [own](const std::string& value) { return own.count(value) != 0; });
}

// --mode: a name, or any 16-bit number.
// What the completion offers after an option: folders, files, or the names of a list.
constexpr const char* kFolder = "DIR";
// Both constants are set as the type name of path options and compared again in OptionNames, which
// sorts the options into the folder and file patterns of the completion.
constexpr const char* kFile = "FILE";
// Only what the completion offers. ModeValidator has its own table of the accepted names, so a new
// mode must be entered in both.
const std::vector<std::string> kModeNames = {"select", "unload", "load"};
// Offered by the completion alone; the names that are accepted stand in ColorValidator.
const std::vector<std::string> kColorNames = {"auto", "always", "never"};

CLI::Validator ModeValidator() {
    const std::map<std::string, int> names = {{"select", 2}, {"unload", 3}, {"load", 0}};
    // One side of the | is enough, and both are run in turn. "unload" is rewritten to "3", which
    // the range then accepts too; "7" is no name but lies in the range; "40000" fails both and
    // gets the message. No `accepts` is passed, since plain numbers are welcome here.
    return Worded(CLI::CheckedTransformer(names) | CLI::Range(kInt16Min, kInt16Max),
                  [](const std::string& value) {
                      return "--mode needs select, unload, load or a number, not '" + value + "'";
                  });
}

CLI::Validator ColorValidator() {
    const std::map<std::string, ColorWhen> names = {
        {"auto", ColorWhen::kAuto}, {"always", ColorWhen::kAlways}, {"never", ColorWhen::kNever}};
    // The last argument restricts the input to the names, as in FormatOf; without it the numbers
    // behind the ColorWhen values would pass as well. The comparison is exact, so "Auto" is
    // refused.
    return Worded(
        CLI::CheckedTransformer(names),
        [](const std::string& value) {
            return "--color needs auto, always or never, not '" + value + "'";
        },
        [names](const std::string& value) { return names.count(value) != 0; });
}

// Only checks and never rewrites the text, which is why it is attached with check() while the name
// tables need transform(). Text that is not a number fails the range as well and gets the same
// message.
CLI::Validator CallTypeValidator() {
    return Worded(CLI::Range(kInt16Min, kInt16Max), [](const std::string& value) {
        return "--call-type needs a number from -32768 to 32767, not '" + value + "'";
    });
}

// The command line as CLI11 sees it. Options may stand before the command word, as they always
// could: the command word is moved to the front, so that every option is read by the command's
// subcommand and the common ones pass through to the main app. The help texts above are ours:
// CLI11's own help flag is removed.
class CommandLine {
  public:
    // The options are bound to the fields of `options` by reference, so that object must outlive
    // this one. Several commands bind the same field, for instance run and check both write
    // `defaultDirectory`; this works because at most one subcommand is read per call.
    explicit CommandLine(Options& options) : options_(options) {
        app_.set_help_flag();
        app_.allow_extras();  // unknown options are reported below, with a suggestion
        app_.allow_windows_style_options(false);  // "/WKS.DIR/..." is a value, not an option
        // None is allowed, so that a bare "--version" and an unknown command word get past CLI11
        // and Parse can word the fault. At most one means that in "help run" the second word is
        // not taken as a subcommand but becomes an argument of help.
        app_.require_subcommand(0, 1);
        // CLI11 looks at the environment variable only when the option is not on the command line.
        // A value from either is in place before Parse turns to the project file and, for the
        // panel, to the default directory.
        Value(app_.add_option("--panel", options.panel)->envname("JOBLIST_PANEL"))
            ->type_name(kFolder);
        Value(app_.add_option("--drive", options.drive)->envname("JOBLIST_DRIVE"))
            ->type_name(kFolder);
        Value(
            app_.add_option("--nc-variables", options.ncVariables)->envname("JOBLIST_NC_VARIABLES"))
            ->type_name(kFile);
        Value(app_.add_option("--library", options.library)->envname("JOBLIST_LIBRARY"))
            ->type_name(kFile);
        Value(app_.add_option("--provider", options.provider)->envname("JOBLIST_PROVIDER"))
            ->type_name(kFile);
        // Has no envname, unlike the options above: Parse reads JOBLIST_TRACE itself, because only
        // the value "1" turns the trace on.
        trace_ = Flag(app_, "--trace");
        // --json and --format set the same thing, so the later one wins: both take effect as
        // they are read.
        Flag(app_, "--json")->trigger_on_parse()->each([&options](const std::string&) {
            // Written when the flag is met, not after parsing. So "--json --format text" ends with
            // text, and "--format text --json" with JSON.
            options.format = OutputFormat::kJson;
        });
        // As an ordinary flag it does not interrupt the parsing the way CLI11's own help flag
        // does. Parse therefore still learns which command was named and still reports unknown
        // options.
        help_ = Flag(app_, "-h,--help");
        version_ = Flag(app_, "--version");

        // A subcommand for each command of the table, then the options each one owns.
        for (const Command& entry : Commands())
            Subcommand(entry.name);
        // get_subcommand throws when the name is not registered, so a command removed from
        // Commands() must lose its block here too.
        CLI::App* run = app_.get_subcommand("run");
        // The order of the names matters: the completion offers them, and the error message lists
        // them, in this order.
        Format(run, {"text", "json", "sarif", "html"});
        Value(run->add_option("--call-type", options.callType))->check(CallTypeValidator());
        Value(run->add_option("--name", options.name));
        Value(run->add_option("--default-directory", options.defaultDirectory));
        Value(run->add_option("--mode", options.mode))->transform(ModeValidator());
        Completes(run, "--mode", kModeNames);
        Value(run->add_option("-o,--output", options.output))->type_name(kFile);
        // The flags of the commands are bound to no field. Parse asks for each of them by name
        // with Count, so a new flag needs a line there as well, or it is accepted without effect.
        Flag(*run, "--panel-tempdir");
        Flag(*run, "--explain");
        Value(run->add_option("--color", options.color))->transform(ColorValidator());
        Completes(run, "--color", kColorNames);
        Flag(*run, "--library-defaults");

        // Shares `name` and `output` with run; the field holds whatever the command that was
        // actually given wrote there.
        CLI::App* scan = app_.get_subcommand("scan");
        Format(scan, {"text", "json", "sarif", "html"});
        Value(scan->add_option("--workpiece", options.workpiece))->type_name(kFolder);
        Value(scan->add_option("--name", options.name));
        Value(scan->add_option("-o,--output", options.output))->type_name(kFile);
        Flag(*scan, "--panel-tempdir");
        Flag(*scan, "--library-defaults");

        CLI::App* check = app_.get_subcommand("check");
        Format(check, {"text", "json", "sarif", "html"});
        Value(check->add_option("--default-directory", options.defaultDirectory));
        Value(check->add_option("--mode", options.mode))->transform(ModeValidator());
        Completes(check, "--mode", kModeNames);
        Flag(*check, "--panel-tempdir");
        Flag(*check, "--library-defaults");

        Flag(*app_.get_subcommand("lsp"), "--library-defaults");

        CLI::App* merge = app_.get_subcommand("merge");
        Flag(*merge, "--dry-run");

        CLI::App* config = app_.get_subcommand("config");
        Format(config, {"text", "json", "html"});
    }

    // Works in stages whose order decides which fault is reported: CLI11's own faults first, then
    // unknown or misplaced options, then an unknown command, then a wrong use of help. On false,
    // `error` is set and `options_` may be partly filled; its format and command can already be
    // right for reporting the error.
    bool Parse(int argc, char** argv, std::string& error) {
        // Without the program name, so index i here is argv[i + 1].
        std::vector<std::string> args(argv + 1, argv + argc);
        size_t word = CommandWord(args);
        bool worded = word < args.size();  // CLI11 takes the arguments away as it reads them
        // Stays null both when no command word was given and when the word is unknown; `worded`
        // tells the two apart later.
        CLI::App* command = worded ? Known(args[word]) : nullptr;
        // "--mode load run a.job" becomes "run --mode load a.job". Unmoved, --mode would be read
        // by the main app, which does not know it. An unknown word stays where it is and is
        // reported after parsing.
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
            // Both names must lead to the same option. For "scan a.job -o" CLI11 names "--output",
            // the last word is "-o", both find one option, and the message says "-o needs a
            // value". The null test is needed because two unknown names would also compare equal.
            if (AnyOption(last) != nullptr && AnyOption(last) == AnyOption(name))
                name = last;
            error = name + " needs a value";
            return false;
        } catch (const CLI::ValidationError& fault) {
            // Our validators' wording, after CLI11's "NAME: ".
            std::string what = fault.what();
            // CLI11 gives "--color: --color needs auto, always or never, not 'red'". Cutting at
            // the first ": " removes just the option name in front; a colon later in the text,
            // perhaps from the user's value, is kept.
            size_t colon = what.find(": ");
            error = colon == std::string::npos ? what : what.substr(colon + 2);
            return false;
        } catch (const CLI::ParseError& fault) {
            // Faults of the remaining kinds keep CLI11's own words. This handler must stay last:
            // the two caught above derive from ParseError and would otherwise end here.
            error = fault.what();
            return false;
        }
        // From here on, but for an unknown option, the faults are those of the command named:
        // the error tells it.
        bool version = version_->count() > 0;
        // Comes before the test for an unknown command, so with both a misspelt option and a
        // misspelt command the option is reported.
        if (!CheckExtras(command, error))
            return false;
        // With --version an unknown command word is let through, since the version does not depend
        // on it.
        if (command == nullptr && worded && !version) {
            // Taken from argv because parsing has emptied `args`; the 1 skips the program name.
            options_.command = argv[1 + word];
            error = UnknownCommandMessage(options_.command);
            return false;
        }
        std::string name = command == nullptr ? "" : command->get_name();
        // The words that the subcommand collected as its arguments, without its options and their
        // values.
        std::vector<std::string> words =
            command == nullptr ? std::vector<std::string>() : words_[command->get_name()];
        options_.help = help_->count() > 0;
        // "joblist help [COMMAND]" is "joblist [COMMAND] --help".
        if (name == "help") {
            // "help run" leaves here as command "run" with help set and no arguments, just like
            // "run --help". "help" alone leaves an empty command name, for which HelpText gives
            // the command list.
            options_.help = true;
            name = words.empty() ? "" : words[0];
            options_.command = name;
            if (words.size() > 1) {
                error = "help takes one command";
                return false;
            }
            // The word named a command and is not an argument of it; left in, it would show up in
            // options_.arguments.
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
        // JOBLIST_TRACE counts only when it is exactly "1"; "0", "yes" or an empty value leave the
        // trace off unless --trace is given.
        const char* trace = std::getenv("JOBLIST_TRACE");
        options_.trace = trace_->count() > 0 || (trace != nullptr && std::strcmp(trace, "1") == 0);
        // Count gives false when no command was named or when the command does not own the flag,
        // so all four can be asked without regard to the command.
        options_.dryRun = Count(command, "--dry-run");
        options_.panelTempDir = Count(command, "--panel-tempdir");
        options_.explain = Count(command, "--explain");
        options_.libraryDefaults = Count(command, "--library-defaults");
        // Follows the format that won in the end, so it is true for --json and --format json alike
        // and false for "--json --format text".
        options_.json = options_.format == OutputFormat::kJson;
        // What no option gave comes from the project file above the job list (project_file.h).
        ApplyProjectFile(options_);
        // Must stand between the project file and the default. Earlier, a panel named by the
        // project file would not count as named; later, the default directory would make every
        // panel look named.
        options_.panelNamed = !options_.panel.empty();
        if (options_.panel.empty())
            options_.panel = DefaultPanelDirectory();
        return true;
    }

    // The bash completion of every command and option as registered above.
    std::string Completion() const {
        // `common` takes the options of the main app, while `valued`, `folders` and `files` grow
        // across the main app and all commands, since the script tests them without regard to the
        // command.
        std::string common, valued, folders, files, values, perCommand;
        OptionNames(app_, common, valued, folders, files);
        // The empty filter yields every registered subcommand. Called without an argument,
        // get_subcommands gives only those that were parsed, and here nothing has been parsed.
        for (const CLI::App* command : app_.get_subcommands({})) {
            std::string name = command->get_name(), offered;
            OptionNames(*command, offered, valued, folders, files);
            // Writes one case pattern for each option with a fixed list, such as "run:--color", to
            // match the "$command:$prev" of the script.
            for (const auto& [option, names] : values_) {
                if (option.first == name)
                    values += "        " + name + ":" + option.second +
                              ") COMPREPLY=($(compgen -W \"" + Joined(names, " ") +
                              "\" -- \"$cur\")); return ;;\n";
            }
            // After help come command names instead of options. A command with no options of its
            // own, such as completion, gets no entry and is offered the common options only.
            if (name == "help")
                perCommand += "        help) COMPREPLY=($(compgen -W \"" + CommandNames(false) +
                              "\" -- \"$cur\")); return ;;\n";
            else if (!offered.empty())
                perCommand += "        " + name + ") options+=\"" + offered + "\" ;;\n";
        }
        std::string script = kCompletionScript;
        // substr(1) removes the separator that OptionNames puts before each name. It would throw
        // on an empty string, so at least one common option, one option with a value, one folder
        // and one file option must remain registered.
        for (const auto& [field, text] :
             std::vector<std::pair<std::string, std::string>>{{"@COMMON@", common.substr(1)},
                                                              {"@COMMANDS@", CommandNames(true)},
                                                              {"@VALUED@", valued.substr(1)},
                                                              {"@FOLDERS@", folders.substr(1)},
                                                              {"@FILES@", files.substr(1)},
                                                              {"@VALUES@", values},
                                                              {"@PER_COMMAND@", perCommand}}) {
            // Replaces every occurrence, as @VALUED@ stands twice in the script. The search starts
            // from the beginning each time, so a text that contained its own marker would keep
            // this loop from ending.
            for (size_t at; (at = script.find(field)) != std::string::npos;)
                script.replace(at, field.size(), text);
        }
        return script;
    }

  private:
    // The long names of an app's own options (" --a --b"), and every name of those that take a
    // value ("|--a|-o"), as the completion's patterns take them.
    static void OptionNames(const CLI::App& app, std::string& offered, std::string& valued,
                            std::string& folders, std::string& files) {
        // Also yields the positional "arguments" option of each command, which has neither short
        // nor long names and is skipped below.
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
            // A minimum of zero marks a flag. It takes no following word, so it must stay out of
            // the patterns that make the script skip or complete a value.
            if (option->get_expected_min() == 0)
                continue;
            std::string pattern = Joined(names, "|");
            // The same option is registered by several commands, for instance --name by run and
            // scan, and must enter the pattern once. The bars on both sides keep a name from being
            // found inside a longer one, and the bar added at the end lets the last entry match:
            // "--name" is found in "|--panel|--name|".
            if (valued.find("|" + pattern + "|") == std::string::npos &&
                (valued + "|").find("|" + pattern + "|") == std::string::npos)
                valued += "|" + pattern;
            // CLI11 appends the descriptions of an option's validators to its type name, so the
            // comparison with kFolder and kFile holds only for path options without a described
            // validator.
            std::string type = option->get_type_name();
            // For any other type this refers to `files`, but the test that follows then keeps it
            // from being changed.
            std::string& kind = type == kFolder ? folders : files;
            if ((type == kFolder || type == kFile) &&
                (kind + "|").find("|" + pattern + "|") == std::string::npos)
                kind += "|" + pattern;
        }
    }

    // Without help it gives the words that may follow "help": Parse refuses "help help", because
    // that entry has no help text.
    static std::string CommandNames(bool withHelp) {
        std::vector<std::string> names;
        for (const Command& command : Commands()) {
            if (withHelp || std::string(command.name) != "help")
                names.push_back(command.name);
        }
        return Joined(names, " ");
    }

    static std::string Joined(const std::vector<std::string>& names, const char* separator) {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : separator) + name;
        return text;
    }

    // The completion offers these names after the option of that command.
    void Completes(const CLI::App* command, const std::string& option,
                   const std::vector<std::string>& names) {
        values_[{command->get_name(), option}] = names;
    }

    void Subcommand(const std::string& name) {
        CLI::App* command = app_.add_subcommand(name);
        command->set_help_flag();
        // Set on each subcommand as well as on the main app, so that an option neither of them
        // knows is left over for CheckExtras instead of ending the parsing with CLI11's own
        // message.
        command->allow_extras();
        command->allow_windows_style_options(false);
        // Passes an option that the command does not own up to the main app, which is how "run
        // a.job --panel DIR" reaches the common --panel.
        command->fallthrough();
        // Binds the option to the map's element by reference. That stays valid while further
        // commands are added, because a std::map does not move its elements.
        command->add_option("arguments", words_[name]);
    }

    // A repeated option takes its last value: "--name A --name B" gives B. Under CLI11's default
    // policy the repeat would be an ArgumentMismatch, which Parse would report as a missing value.
    static CLI::Option* Value(CLI::Option* option) {
        return option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }

    static CLI::Option* Flag(CLI::App& app, const std::string& names) {
        CLI::Option* flag = app.add_flag(names);
        // get_name prefers the long name, so a refusal of -h speaks of "--help".
        return flag->check(NoValue(flag->get_name()));
    }

    // One list of names feeds both the completion and the validator, so what is offered and what
    // is accepted cannot drift apart.
    void Format(CLI::App* command, const std::vector<std::string>& names) {
        Completes(command, "--format", names);
        Value(command->add_option("--format", options_.format))
            ->transform(FormatOf(command->get_name(), names, &options_))
            ->trigger_on_parse();
    }

    static bool Count(const CLI::App* command, const std::string& flag) {
        // The lookup that does not throw is needed here: merge has no --explain, and that has to
        // read as not given.
        const CLI::Option* option =
            command == nullptr ? nullptr : command->get_option_no_throw(flag);
        return option != nullptr && option->count() > 0;
    }

    // A command's subcommand, or null.
    CLI::App* Known(const std::string& word) {
        for (CLI::App* command : app_.get_subcommands({})) {
            if (command->get_name() == word)
                return command;
        }
        return nullptr;
    }

    // The option of that name of the main app or of any command, or null.
    const CLI::Option* AnyOption(const std::string& name) const {
        // The main app wins, then the first command in table order that knows the name.
        // CommandWord asks before the command is known, so a name shared by several commands must
        // take a value in all of them or in none.
        const CLI::Option* option = app_.get_option_no_throw(name);
        for (const CLI::App* command : app_.get_subcommands({})) {
            if (option == nullptr)
                option = command->get_option_no_throw(name);
        }
        return option;
    }

    // The index of the command word: the first word that is neither an option nor an option's
    // value, or the word after "--"; args.size() when there is none.
    size_t CommandWord(const std::vector<std::string>& args) const {
        // For {"--panel", "dir", "check", "a.job"} the first word takes a value, so "dir" is
        // skipped and the result is 2. After an unknown option nothing is skipped, and the next
        // plain word counts as the command.
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // When "--" is the last word this is args.size(), the same answer as for no command at
            // all.
            if (arg == "--")
                return i + 1;
            // A lone "-" counts as a word, since it names standard input and is not an option.
            if (arg.size() < 2 || arg[0] != '-')
                return i;
            // "--panel=dir" carries its value in the same word, so the word after it must not be
            // skipped.
            const CLI::Option* option =
                arg.find('=') == std::string::npos ? AnyOption(arg) : nullptr;
            if (option != nullptr && option->get_expected_min() > 0)
                ++i;
        }
        return args.size();
    }

    // What CLI11 did not take: unknown options, options of another command, and the "--" that
    // ended the options. An option of some command, given with none, waits for the unknown
    // command word.
    bool CheckExtras(const CLI::App* command, std::string& error) {
        // The argument makes the list include what the subcommands left over, not only the main
        // app.
        for (const std::string& extra : app_.remaining(true)) {
            // Words that are not options are passed over here; an unknown command word is reported
            // by Parse after this check.
            if (extra == "--" || extra.size() < 2 || extra[0] != '-')
                continue;
            // "--mod=load" is judged and reported as "--mod", without its value.
            std::string name = extra.substr(0, extra.find('='));
            if (AnyOption(name) == nullptr) {
                error = UnknownOptionMessage(name);
                return false;
            }
            // For "merge x.mpf --mode load" the option is known, but to other commands, so the
            // message says that --mode is not an option of merge and points to merge's help.
            if (command != nullptr) {
                options_.command = command->get_name();
                error = name + " is not an option of " + command->get_name() + "; see joblist " +
                        command->get_name() + " --help";
                return false;
            }
        }
        return true;
    }

    std::string UnknownOptionMessage(const std::string& option) const {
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
        // unique drops only neighbouring duplicates, so the sort has to come first; names such as
        // --format are collected once for each command that has them.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        std::string message = "unknown option " + option;
        std::string nearest = SuggestionText(Suggestions(option, names));
        return nearest.empty() ? message : message + "; did you mean " + nearest + "?";
    }

    // The caller's object. The bound options write to it during parsing, and Parse fills in the
    // rest afterwards.
    Options& options_;
    CLI::App app_;
    // The plain words by command name. CLI11 holds references to these vectors, so entries must
    // not be erased while the app is in use.
    std::map<std::string, std::vector<std::string>> words_;
    // This and the next two point to options that app_ owns; they are set once in the constructor
    // and read after parsing.
    const CLI::Option* trace_ = nullptr;
    const CLI::Option* help_ = nullptr;
    const CLI::Option* version_ = nullptr;
    // Keyed by command and option, since --format offers different names from one command to
    // another. Completes fills it and Completion reads it.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> values_;
};

}  // namespace

// The table behind the subcommands, the command list in the help, the completion and the argument
// counts. Its order is the order of the help. A null run function marks a command that IsCommand
// does not accept, and a null help text one that HelpText answers with the command list. It is
// built at the first call and never changed, so pointers into it stay valid.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"run", "run JOBLIST", "interpret a job list; print the CommandFile", kRunHelp, 1, 1,
         "takes one job list", RunCommand},
        {"scan", "scan JOBLIST --workpiece DIR",
         "write the SELECT commands of one workpiece directory", kScanHelp, 1, 1,
         "takes one job list", ScanCommand},
        {"check", "check JOBLIST...", "report every faulty line of every job list", kCheckHelp, 1,
         kAnyNumber, "needs at least one job list", CheckCommand},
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

// Needs the exact name, case included. An empty name matches no entry and gives null, which
// HelpText relies on for the general help.
const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

std::string BashCompletion() {
    // A throwaway object that the options can be bound to. Nothing is parsed, so the script does
    // not depend on the environment or on a project file.
    Options options;
    return CommandLine(options).Completion();
}

// The parser object lives only for this call; its results stay in `options`. `error` is meaningful
// only when the result is false.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    CommandLine commandLine(options);
    return commandLine.Parse(argc, argv, error);
}

std::string ArgumentCountMessage(const Command& command, size_t count) {
    // Both limits are inclusive, and an empty text means that the count fits. Two job lists for
    // run exceed its maximum of 1 and give "run takes one job list; see joblist run --help".
    if (count >= command.minArguments && count <= command.maxArguments)
        return "";
    return std::string(command.name) + " " + command.arity + "; see joblist " + command.name +
           " --help";
}

// Stricter than FindCommand: completion and help are in the table but have no function to run, so
// they give false here.
bool IsCommand(const std::string& name) {
    const Command* command = FindCommand(name);
    return command != nullptr && command->run != nullptr;
}

std::string UnknownCommandMessage(const std::string& name) {
    std::vector<std::string> names;
    for (const Command& command : Commands())
        names.push_back(command.name);
    std::string message = "unknown command " + name;
    // An empty suggestion text means that no name was close enough, and the message then ends
    // after the unknown word.
    std::string nearest = SuggestionText(Suggestions(name, names));
    return nearest.empty() ? message : message + "; did you mean " + nearest + "?";
}

std::string VersionText(const std::string& libraryPath) {
    // The version joins the literals around it at compile time, so JOBLIST_VERSION must be defined
    // as a string literal, quotes included.
    return "joblist (joblist) " JOBLIST_VERSION "\n" + LibraryVersionLine(libraryPath) +
           "\n"
           "Copyright (C) 2026 the joblist developers.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string HelpText(const std::string& name) {
    // An empty name, an unknown one and "help" itself all fall through to the command list.
    const Command* command = FindCommand(name);
    if (command != nullptr && command->help != nullptr)
        return command->help;
    // The command list: synopses in a column of 24, a long one on a line of its own.
    constexpr size_t kColumn = 24;
    std::string text = kMainHelpHead;
    for (const Command& entry : Commands()) {
        std::string synopsis = entry.synopsis;
        text += "  " + synopsis;
        // Summaries start in column 26 either way. "run JOBLIST" has 11 characters and gets 13
        // spaces after the 2 in front; the synopsis of scan has 28, so its summary moves to the
        // next line behind 26 spaces. The limit leaves at least two spaces between the two
        // columns.
        text += synopsis.size() + 2 <= kColumn ? std::string(kColumn - synopsis.size(), ' ')
                                               : "\n" + std::string(kColumn + 2, ' ');
        text += std::string(entry.summary) + "\n";
    }
    return text + kMainHelpTail;
}

}  // namespace joblist_tool
