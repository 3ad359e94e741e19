// The help texts of joblist and of each command: ours, not CLI11's, so that each says what the
// user needs in the words of the manual. The man page is made from them.
#pragma once

namespace joblist_tool {

// HelpText puts the command list straight after this text and kMainHelpTail after the list, so
// this must end with the line break behind "commands:". The rows bring their own indent of two
// blanks. The text starts right at the opening bracket, since a line break there would print an
// empty line first.
inline constexpr char kMainHelpHead[] =
    R"(usage: joblist [common options] COMMAND [options] ARGUMENTS

An offline host for job lists: loads the joblist library (libjoblist.so, on
Windows joblist.dll) with the settings of a panel directory and plays the
panel's program manager.

commands:
)";

// Here the line break after the opening bracket is wanted: it is the empty line below the last
// command. HelpText adds this part to the command list only, so the help of a subcommand shows no
// more of it than the words "[common options]". The exit statuses are typed by hand, while the
// commands return kExit constants, so a change to one needs a change to the other.
inline constexpr char kMainHelpTail[] = R"(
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

// The raw string lets \NAME.in and \MPF.DIR stand with a single backslash. It ends at the first
// closing bracket followed by a quote, so that pair must not occur in the text. The defaults in
// brackets at the right are typed by hand and do not follow a change of the Options fields. For
// --lines-kept, 0 means all and not none; diff counts on that when it sets linesKept to 0 for both
// sides.
inline constexpr char kRunHelp[] = R"(usage: joblist [common options] run JOBLIST [options]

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
  --color WHEN            colour the table and the diagnostics, with the
                          source line and a caret under each: auto (on a
                          terminal, unless NO_COLOR is set), always or never
                                                                     (auto)
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
  --lines-kept N          the lines that --explain, --json and a page show
                          (0: all; more cost memory as they grow)    (10000)
  --warnings-kept N       the warnings shown (0: all)                 (1000)
)";

// Without NEW, DiffCommand uses OLD for both sides, so "diff -" is refused: standard input would
// be needed twice. An --old- option that is not given falls back to the common one: with --panel A
// --old-drive B, both sides use panel A and only the old one drive B. Status 1 tells of a
// difference here, not of a faulty line; a side's fault goes to stderr and the comparison goes on.
inline constexpr char kDiffHelp[] =
    R"(usage: joblist [common options] diff OLD [NEW] [options]

Runs the old job list and the new one (one job list: the same on both sides)
and prints the command lines only one CommandFile holds, each with the job
line that writes it, in the order the host carries them out, then what each
NC whose share changed receives. The common options are the new side's; the
old side takes them too, but for those named here. Exit status 0 when the
CommandFiles are equal, 1 when they differ.

options:
  --old-panel DIR         the old side's panel directory
  --old-drive DIR         the old side's program drive
  --old-nc-variables FILE the old side's NC variables file
  --default-directory DIR directory of bare program names         (\MPF.DIR)
  --mode MODE             select, unload, load or a number, as for run
                                                                    (select)
  --format FORMAT         text, json (as --json) or html: one self-contained
                          page of the changes
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
)";

// --workpiece stands outside the square brackets of the usage line, which marks it as required.
// The synopsis in the command table shows it too, so renaming the option touches both places. This
// text offers no --explain, so --lines-kept names only --json and a page.
inline constexpr char kScanHelp[] =
    R"(usage: joblist [common options] scan JOBLIST --workpiece DIR [options]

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
  --lines-kept N          the lines that --json and a page show (0: all;
                          more cost memory as they grow)             (10000)
  --warnings-kept N       the warnings shown (0: all)                 (1000)
  --color WHEN            colour the diagnostics, with the source line and
                          a caret under each: auto, always or never  (auto)
)";

// --fail-on names the lowest level that counts: with "warning", a reported warning or error gives
// status 1 and a lone note leaves 0. --select and --ignore take both kinds of code in one list,
// for example JOB_BAD_CHANNEL,missing-program. The dots after JOBLIST match kAnyNumber in the
// table row.
inline constexpr char kCheckHelp[] = R"(usage: joblist [common options] check JOBLIST... [options]

Reports every faulty line of every job list as
FILE:LINE:COLUMN: error: WHY [CODE], judged by the library itself: after a
faulty line the job list is run again from the next line on. Lines that the
library leaves out without a word get a warning. Exit status 1 when any line
is faulty. A folder stands for every *.job and *.JOB below it.

options:
  --select CODES          report only these codes, comma-separated: the
                          results of a faulty line (JOB_BAD_CHANNEL) and the
                          warnings' codes (missing-program)
  --ignore CODES          do not report these codes
  --fail-on LEVEL         exit status 1 on a reported error, warning or note
                          and on every finding more severe          (error)
  --color WHEN            colour the diagnostics and show the source line
                          with a caret under each: auto (on a terminal,
                          unless NO_COLOR is set), always or never   (auto)
  --default-directory DIR directory of bare program names         (\MPF.DIR)
  --mode MODE             as for run                                (select)
  --format FORMAT         text, json (as --json), sarif (SARIF 2.1.0) or html:
                          one self-contained page of the lines
  --fix                   apply each suggestion that is the only one of its
                          finding to the job list, in place, then check again
  --watch                 check again on every change of the job lists and
                          of the panel's files, until Ctrl-C
  --panel-tempdir         write the CommandFile and the ListingFile in the
                          panel's TempDir instead of a private folder
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
  --lines-kept N          the lines that --json and a page show (0: all;
                          more cost memory as they grow)             (10000)
  --warnings-kept N       the warnings shown (0: all)                 (1000)
)";

// The order matters to the user: PATH is overwritten first and TMP.<ext> deleted afterwards, so a
// plain call uses up its source, and --dry-run is the way to see the change beforehand. The table
// row allows exactly one PATH.
inline constexpr char kMergeHelp[] = R"(usage: joblist [common options] merge PATH [options]

Calls WpSavMergeFiles for the saved part program PATH: the temporary file
TMP.<ext> beside it is written over PATH from its M17 on and then deleted.
Reports the sizes before and after and whether the temporary file was consumed.

options:
  --dry-run               show what the merge would change; change nothing
)";

// CompletionCommand writes nothing but the script to stdout, which the source example relies on,
// and it needs no host and so no panel directory. The bracket that ends the example is followed by
// a line break; a quote there would close the raw string early.
inline constexpr char kCompletionHelp[] = R"(usage: joblist completion

Prints the bash completion of joblist, made from the command's own table of
commands and options; installed as share/bash-completion/completions/joblist.
To use it in a shell of one's own: source <(joblist completion)
)";

// ConfigCommand settles the status from the library's messages before it picks the output, so
// every format gives the same status and is printed even when it is 1. The page starts with the
// language set for the panel and adds the other language files, leaving out the set one whatever
// its case.
inline constexpr char kConfigHelp[] = R"(usage: joblist [common options] config [--format FORMAT]

Shows what start-up read from the panel directory: the settings of tav.ini,
the connected NCs, the channel sets and channels of NetNames.ini with their
display texts, and the message that the library gave on a faulty channel
configuration (exit status 1 then).

  --format FORMAT         text, json (as --json) or html: one self-contained page
                          of the channel menu, sets by channels, in every language
                          file of the panel directory
)";

// The places to find the panel are ranked, strongest first: a drive set in the editor beats
// --drive, and --drive beats the one in joblist.ini. Since stdout carries the protocol, any other
// text printed there while lsp runs would break the message stream. Job lists come from the
// editor, so a file name on the command line gives the argument count message.
inline constexpr char kLspHelp[] = R"(usage: joblist [common options] lsp

A language server for editors (LSP 3.17, JSON-RPC on stdin and stdout): the
diagnostics of check as a job list is typed, hover on the token under the
cursor, completion of command words, programs and the channel argument's form
being typed, go to definition, quick fixes, semantic tokens, document symbols,
folding ranges, inlay hints of what each line writes, and formatting.

Where the panel is: the editor's settings (initializationOptions,
workspace/didChangeConfiguration: panel, drive, ncVariables) win over the
common options, which win over a joblist.ini above the job list.

options:
  --library-defaults      run without tav.ini and NetNames.ini, on the
                          library's defaults (else a missing one stops it)
)";

}  // namespace joblist_tool
