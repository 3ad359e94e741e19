// The registration of every command and option. Values are checked by CLI11's validators, worded
// in our own voice.
#include "commands/command_line.h"

#include <functional>

#include "analysis/code_filter.h"
#include "commands/command_table.h"

namespace joblist_tool {
namespace {

constexpr int kInt16Min = -32768;
constexpr int kInt16Max = 32767;

// A validator that runs CLI11's `check` and, when it refuses a value, says why in `wording`'s
// words instead of CLI11's. `accepts`, when given, must also hold for the value as it was given.
CLI::Validator Worded(const CLI::Validator& check,
                      std::function<std::string(const std::string&)> wording,
                      std::function<bool(const std::string&)> accepts = nullptr) {
    return CLI::Validator(
        [check, wording, accepts](std::string& value) {
            std::string given = value;
            if ((accepts && !accepts(given)) || !check(value).empty()) {
                value = given;
                return wording(given);
            }
            return std::string();
        },
        check.get_description());
}

// A flag takes no value: "--trace=1" is refused, as "--trace" alone gives "true".
CLI::Validator NoValue(const std::string& name) {
    return CLI::Validator(
        [name](std::string& value) {
            return value == "true" ? std::string() : name + " takes no value";
        },
        "");
}

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

using FormatNames = std::map<std::string, OutputFormat>;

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
    for (const std::string& name : names)
        own[name] = kAllFormats.at(name);
    return Worded(
        CLI::CheckedTransformer(own),
        [command, names, asked](const std::string& value) {
            auto known = kAllFormats.find(value);
            if (known != kAllFormats.end()) {
                if (known->second != OutputFormat::kHtml)
                    asked->format = known->second;
                asked->command = command;
                return "--format " + value + " is not a format of " + command + "; see joblist " +
                       command + " --help";
            }
            return "--format needs " + Join(names) + ", not '" + value + "'";
        },
        // Only the names: CheckedTransformer also takes the numbers they stand for.
        [own](const std::string& value) { return own.count(value) != 0; });
}

// What the completion offers after an option: folders, files, or the names of a list.
const std::vector<std::string> kModeNames = {"select", "unload", "load"};
const std::vector<std::string> kColorNames = {"auto", "always", "never"};

// --lines-kept, --warnings-kept: a count, 0 for all.
CLI::Validator CountValidator(const std::string& option) {
    return Worded(CLI::NonNegativeNumber, [option](const std::string& value) {
        return option + " needs a whole number from 0 on (0: all), not '" + value + "'";
    });
}

// --mode: a name, or any 16-bit number.
CLI::Validator ModeValidator() {
    const std::map<std::string, int> names = {{"select", 2}, {"unload", 3}, {"load", 0}};
    return Worded(CLI::CheckedTransformer(names) | CLI::Range(kInt16Min, kInt16Max),
                  [](const std::string& value) {
                      return "--mode needs select, unload, load or a number, not '" + value + "'";
                  });
}

CLI::Validator ColorValidator() {
    const std::map<std::string, ColorWhen> names = {
        {"auto", ColorWhen::kAuto}, {"always", ColorWhen::kAlways}, {"never", ColorWhen::kNever}};
    return Worded(
        CLI::CheckedTransformer(names),
        [](const std::string& value) {
            return "--color needs auto, always or never, not '" + value + "'";
        },
        [names](const std::string& value) { return names.count(value) != 0; });
}

CLI::Validator FailOnValidator() {
    const std::map<std::string, FailOn> names = {
        {"error", FailOn::kError}, {"warning", FailOn::kWarning}, {"note", FailOn::kNote}};
    return Worded(
        CLI::CheckedTransformer(names),
        [](const std::string& value) {
            return "--fail-on needs error, warning or note, not '" + value + "'";
        },
        [names](const std::string& value) { return names.count(value) != 0; });
}

// --select, --ignore: each of the comma-separated codes one that a diagnostic carries.
CLI::Validator CodeValidator(const std::string& option) {
    return CLI::Validator(
        [option](std::string& value) {
            std::string reason = UnknownCodeReason(value);
            return reason.empty() ? reason : option + ": " + reason;
        },
        "");
}

CLI::Validator CallTypeValidator() {
    return Worded(CLI::Range(kInt16Min, kInt16Max), [](const std::string& value) {
        return "--call-type needs a number from -32768 to 32767, not '" + value + "'";
    });
}

}  // namespace

CommandLine::CommandLine(Options& options) : options_(options) {
    app_.set_help_flag();
    app_.allow_extras();  // unknown options are reported below, with a suggestion
    app_.allow_windows_style_options(false);  // "/WKS.DIR/..." is a value, not an option
    app_.require_subcommand(0, 1);
    Value(app_.add_option("--panel", options.panel)->envname("JOBLIST_PANEL"))->type_name(kFolder);
    Value(app_.add_option("--drive", options.drive)->envname("JOBLIST_DRIVE"))->type_name(kFolder);
    Value(app_.add_option("--nc-variables", options.ncVariables)->envname("JOBLIST_NC_VARIABLES"))
        ->type_name(kFile);
    Value(app_.add_option("--library", options.library)->envname("JOBLIST_LIBRARY"))
        ->type_name(kFile);
    Value(app_.add_option("--provider", options.provider)->envname("JOBLIST_PROVIDER"))
        ->type_name(kFile);
    trace_ = Flag(app_, "--trace");
    // --json and --format set the same thing, so the later one wins: both take effect as
    // they are read.
    Flag(app_, "--json")->trigger_on_parse()->each([&options](const std::string&) {
        options.format = OutputFormat::kJson;
    });
    help_ = Flag(app_, "-h,--help");
    version_ = Flag(app_, "--version");

    // A subcommand for each command of the table, then the options each one owns.
    for (const Command& entry : Commands())
        Subcommand(entry.name);
    CLI::App* run = app_.get_subcommand("run");
    Format(run, {"text", "json", "sarif", "html"});
    Value(run->add_option("--call-type", options.callType))->check(CallTypeValidator());
    Value(run->add_option("--name", options.name));
    Value(run->add_option("--default-directory", options.defaultDirectory));
    Value(run->add_option("--mode", options.mode))->transform(ModeValidator());
    Completes(run, "--mode", kModeNames);
    Value(run->add_option("-o,--output", options.output))->type_name(kFile);
    Flag(*run, "--panel-tempdir");
    Flag(*run, "--explain");
    Color(run);
    Flag(*run, "--library-defaults");
    Kept(run);

    CLI::App* scan = app_.get_subcommand("scan");
    Format(scan, {"text", "json", "sarif", "html"});
    Value(scan->add_option("--workpiece", options.workpiece))->type_name(kFolder);
    Value(scan->add_option("--name", options.name));
    Value(scan->add_option("-o,--output", options.output))->type_name(kFile);
    Flag(*scan, "--panel-tempdir");
    Flag(*scan, "--library-defaults");
    Kept(scan);
    Color(scan);

    CLI::App* check = app_.get_subcommand("check");
    Format(check, {"text", "json", "sarif", "html"});
    Value(check->add_option("--default-directory", options.defaultDirectory));
    Value(check->add_option("--mode", options.mode))->transform(ModeValidator());
    Completes(check, "--mode", kModeNames);
    Flag(*check, "--fix");
    Flag(*check, "--watch");
    Flag(*check, "--panel-tempdir");
    Flag(*check, "--library-defaults");
    Kept(check);
    Color(check);
    for (auto [name, codes] : {std::pair{"--select", &options.selectCodes},
                               std::pair{"--ignore", &options.ignoreCodes}}) {
        check->add_option(name, *codes)
            ->allow_extra_args(false)
            ->delimiter(',')
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->check(CodeValidator(name))
            ->type_name("CODES");
        Completes(check, name, DiagnosticCodes());
    }
    Value(check->add_option("--fail-on", options.failOn))->transform(FailOnValidator());
    Completes(check, "--fail-on", {"error", "warning", "note"});

    CLI::App* diff = app_.get_subcommand("diff");
    Format(diff, {"text", "json", "html"});
    Value(diff->add_option("--old-panel", options.oldPanel))->type_name(kFolder);
    Value(diff->add_option("--old-drive", options.oldDrive))->type_name(kFolder);
    Value(diff->add_option("--old-nc-variables", options.oldNcVariables))->type_name(kFile);
    Value(diff->add_option("--default-directory", options.defaultDirectory));
    Value(diff->add_option("--mode", options.mode))->transform(ModeValidator());
    Completes(diff, "--mode", kModeNames);
    Flag(*diff, "--library-defaults");

    Flag(*app_.get_subcommand("lsp"), "--library-defaults");

    CLI::App* merge = app_.get_subcommand("merge");
    Flag(*merge, "--dry-run");

    CLI::App* config = app_.get_subcommand("config");
    Format(config, {"text", "json", "html"});
}

// The completion offers these names after the option of that command.
void CommandLine::Completes(const CLI::App* command, const std::string& option,
                            const std::vector<std::string>& names) {
    values_[{command->get_name(), option}] = names;
}

void CommandLine::Subcommand(const std::string& name) {
    CLI::App* command = app_.add_subcommand(name);
    command->set_help_flag();
    command->allow_extras();
    command->allow_windows_style_options(false);
    command->fallthrough();
    command->add_option("arguments", words_[name]);
}

CLI::Option* CommandLine::Value(CLI::Option* option) {
    return option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* CommandLine::Flag(CLI::App& app, const std::string& names) {
    CLI::Option* flag = app.add_flag(names);
    return flag->check(NoValue(flag->get_name()));
}

void CommandLine::Kept(CLI::App* command) {
    Value(command->add_option("--lines-kept", options_.linesKept))
        ->check(CountValidator("--lines-kept"))
        ->type_name("N");
    Value(command->add_option("--warnings-kept", options_.warningsKept))
        ->check(CountValidator("--warnings-kept"))
        ->type_name("N");
}

void CommandLine::Color(CLI::App* command) {
    Value(command->add_option("--color", options_.color))->transform(ColorValidator());
    Completes(command, "--color", kColorNames);
}

void CommandLine::Format(CLI::App* command, const std::vector<std::string>& names) {
    Completes(command, "--format", names);
    Value(command->add_option("--format", options_.format))
        ->transform(FormatOf(command->get_name(), names, &options_))
        ->trigger_on_parse();
}

}  // namespace joblist_tool
