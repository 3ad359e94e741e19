// joblist: an offline host for job lists. Parses the command line, sets up the host and runs
// one subcommand; see "joblist --help" and the README.
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "commands/command_table.h"
#include "commands/commands.h"
#include "commands/options.h"
#include "host/host.h"
#include "host/job_list_file.h"
#include "host/library.h"
#include "views/json_view.h"
#include "views/sarif.h"

namespace {

#ifdef _WIN32
constexpr size_t kConsoleBufferSize = 64 * 1024;
#endif

using joblist_tool::Host;
using joblist_tool::Options;

// The error object of --json: tools that read stdout learn why there is no report.
void PrintJsonError(const std::string& command, int status, const std::string& message) {
    joblist_tool::JsonObject error;
    error.AddNumber("status", status).Add("message", message);
    joblist_tool::JsonObject report = joblist_tool::JsonReport(command);
    std::printf("%s\n", report.Add("error", error).Text().c_str());
}

// A SARIF log of no results whose invocation failed, with the messages given.
void PrintSarifError(int status, const joblist_tool::Messages& messages) {
    std::printf("%s\n", joblist_tool::SarifLog({}, status, messages).c_str());
}

int Usage(const Options& options, joblist_tool::OutputFormat format, const std::string& message,
          bool addHint = true) {
    std::string hint = options.command.empty() || !joblist_tool::IsCommand(options.command)
                           ? "joblist --help"
                           : "joblist " + options.command + " --help";
    bool hinted = message.find("; see joblist") != std::string::npos ||
                  message.find("did you mean") != std::string::npos;
    std::string text = !addHint || hinted ? message : message + "; see " + hint;
    joblist_tool::Messages messages;
    messages.Error(text);
    if (format == joblist_tool::OutputFormat::kJson)
        PrintJsonError(options.command, joblist_tool::kExitUsage, text);
    else if (format == joblist_tool::OutputFormat::kSarif)
        PrintSarifError(joblist_tool::kExitUsage, messages);
    return joblist_tool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as natively: LF line ends on stdout and stderr, and a job list read from
    // stdin as it is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    // On a console (msvcrt takes any character device for one) a stream has no buffer, and each
    // character of a putc, and under Wine of a fputs, is written with a call of its own: some 60
    // a job line for check. stdout gets the buffer a pipe or a file gets (the reports flush it
    // before they write to stderr, as for a pipe); stderr is made unbuffered outright, which
    // writes each fputs in one piece and keeps every message at once.
    if (_isatty(_fileno(stdout)))
        std::setvbuf(stdout, nullptr, _IOFBF, kConsoleBufferSize);
    if (_isatty(_fileno(stderr)))
        std::setvbuf(stderr, nullptr, _IONBF, 0);
#endif
    Options options;
    std::string error;
    // On a wrong command line, the format given before the fault is the one the error is told in.
    if (!joblist_tool::ParseOptions(argc, argv, options, error))
        return Usage(options, options.format, error);
    joblist_tool::OutputFormat asked = options.format;
    if (options.version) {
        std::string library = joblist_tool::FindLibraryPath(options.library, argv[0]);
        std::fputs(joblist_tool::VersionText(library).c_str(), stdout);
        return joblist_tool::kExitSuccess;
    }
    if (options.help) {
        std::fputs(joblist_tool::HelpText(options.command).c_str(), stdout);
        return joblist_tool::kExitSuccess;
    }
    if (options.command.empty())
        return Usage(options, asked, "no command given");
    // Like the help, made from the command's tables alone.
    if (options.command == "completion") {
        std::string count = joblist_tool::ArgumentCountMessage(
            *joblist_tool::FindCommand("completion"), options.arguments.size());
        if (!count.empty())
            return Usage(options, asked, count);
        return joblist_tool::CompletionCommand();
    }
    const joblist_tool::Command* subcommand = joblist_tool::FindCommand(options.command);
    if (subcommand == nullptr || subcommand->run == nullptr)
        return Usage(options, asked, joblist_tool::UnknownCommandMessage(options.command));
    if (options.callType > JOB_CALL_OPEN_MAX)
        return Usage(options, asked, "--call-type of an open call is at most 9");
    // A wrong number of arguments is a wrong command line, told before the library's start-up
    // speaks.
    std::string count = joblist_tool::ArgumentCountMessage(*subcommand, options.arguments.size());
    if (!count.empty())
        return Usage(options, asked, count);
    // A job list that is missing, a directory, a FIFO or a device is a wrong argument, told
    // before the library's start-up speaks.
    // check reports such a file in its turn, after the findings of the readable ones before it.
    if (options.command == "run" || options.command == "scan" || options.command == "diff") {
        for (const std::string& argument : options.arguments) {
            std::string reason;
            if (argument != "-" && !joblist_tool::CheckJobListFile(argument, reason))
                return Usage(options, asked, argument + ": " + reason, false);
        }
    }
    options.library = joblist_tool::FindLibraryPath(options.library, argv[0]);

    Host host(options);
    // The language server sets up a host of its own for each panel it is pointed at, check --watch
    // one for each round, and diff one for each side.
    if (options.command == "lsp" || options.command == "diff" ||
        (options.command == "check" && options.watch))
        return subcommand->run(host);
    int status = joblist_tool::SetUpHost(host);
    if (status != joblist_tool::kExitSuccess) {
        if (options.json)
            PrintJsonError(options.command, status, host.messages.LastError());
        else if (options.format == joblist_tool::OutputFormat::kSarif)
            PrintSarifError(status, host.messages);
        return status;
    }
    status = subcommand->run(host);
    // A command that stopped before its report leaves the error object to be printed here.
    bool failed = status == joblist_tool::kExitUsage || status == joblist_tool::kExitSetup;
    if (options.json && failed && !host.messages.WasReportPrinted())
        PrintJsonError(options.command, status, host.messages.LastError());
    bool sarif = options.format == joblist_tool::OutputFormat::kSarif;
    if (sarif && failed && !host.messages.WasReportPrinted())
        PrintSarifError(status, host.messages);
    return status;
}
