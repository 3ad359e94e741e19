#include "analysis/fault_reasons.h"

#include <algorithm>

#include "analysis/line_tokens.h"
#include "host/host.h"
#include "joblist/program_path.h"
#include "support/ascii.h"
#include "support/result_codes.h"
#include "support/suggest.h"

namespace joblist_tool {
namespace {

void AddName(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// What is said of a channel argument the library could not resolve: the name it does not know, or
// what is wrong with its form; and the near names with where the name they would replace stands.
struct ChannelAdvice {
    std::string reason;  // empty: nothing more than the result's meaning
    std::vector<std::string> names;
    size_t nameOffset = 0, nameLength = 0;
};

// What is wrong with the argument's form, which no name can mend.
ChannelAdvice FormNote(const std::string& argument, const char* note) {
    ChannelAdvice advice;
    advice.reason = "'" + argument + "': " + note;
    return advice;
}

ChannelAdvice AdviseChannel(const std::string& commandWord, const std::string& argument,
                            const KnownNames& known) {
    ChannelArgumentView view = LineChannelView(ClassifyCommand(commandWord.c_str()), argument,
                                               known.network.channelTable.get(),
                                               &known.network.connections, known.machineSwitch);
    if (view.form == ChannelForm::kNoEquals) {
        if (argument[0] == '*')
            return {};
        return FormNote(argument,
                        "a channel argument is CG=SET, CH=CHANNEL, CH=NC,NUMBER, NC=NC or *");
    }
    if (view.form == ChannelForm::kNcChannel && view.fault == ChannelFault::kUnknownChannel)
        return FormNote(argument,
                        "CH=NC,NUMBER is SELECT's form; LOAD and COPY name an NC with NC=NC");
    const std::vector<std::string>* names = nullptr;
    const char* what = "";
    switch (view.fault) {
        case ChannelFault::kUnknownSet:
            names = &known.sets;
            what = "channel set";
            break;
        case ChannelFault::kUnknownChannel:
            names = &known.channels;
            what = "channel";
            break;
        case ChannelFault::kUnknownNc:
            names = &known.ncs;
            what = "NC";
            break;
        case ChannelFault::kNotAChannel:
            return FormNote(argument,
                            "SELECT takes CH=CHANNEL, CH=NC,NUMBER or no channel argument");
        default:
            return {};
    }
    std::string name = argument.substr(view.nameOffset, view.nameLength);
    ChannelAdvice advice;
    advice.reason = "unknown " + std::string(what) + " '" + name + "'";
    advice.names = Suggestions(name, *names);
    if (!advice.names.empty())
        advice.reason += "; did you mean " + SuggestionText(advice.names) + "?";
    advice.nameOffset = view.nameOffset;
    advice.nameLength = view.nameLength;
    return advice;
}

std::vector<std::string> CommandWords() {
    std::vector<std::string> words;
    for (const CommandWord& command : kCommandWords)
        words.push_back(command.word);
    return words;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string Characters(size_t count) {
    return std::to_string(count) + (count == 1 ? " character" : " characters");
}

}  // namespace

KnownNames ReadKnownNames(const Host& host) {
    NetworkNames network = ReadNetworkNames(host.options.panel, host.settings.languageFileName);
    KnownNames known;
    for (const ChannelSetInfo& set : network.sets) {
        AddName(known.sets, set.name);
        for (const ChannelInfo& channel : set.channels) {
            AddName(known.channels, channel.name);
            AddName(known.ncs, channel.ncName);
        }
    }
    for (const std::string& nc : network.connectedNcs)
        AddName(known.ncs, nc);
    known.network = std::move(network);
    known.machineSwitch = host.settings.machineSwitchMode;
    return known;
}

JobDiagnostic FaultDiagnostic(const std::string& file, const SessionOutcome& outcome,
                              const std::optional<JobPiece>& piece, const KnownNames& known,
                              const std::string& defaultDirectory) {
    JobDiagnostic diagnostic;
    diagnostic.file = file;
    diagnostic.code = ResultName(outcome.result);
    // The specific reason first, and the suggestion in it, so that an editor's inline text shows
    // what matters; the result's meaning only where nothing more specific is known.
    diagnostic.message = ResultMeaning(outcome.result);
    if (!piece) {
        // The file changed under the command; only the library's count is left.
        diagnostic.line = size_t(std::max(outcome.lines, 1LL));
        diagnostic.column = diagnostic.endColumn = 1;
        return diagnostic;
    }
    diagnostic.line = piece->fileLine;
    diagnostic.source = piece->text;
    diagnostic.sourceColumn = piece->firstColumn;
    std::vector<LineToken> tokens = LineTokens(piece->text);
    size_t offset = 0;
    size_t first = piece->firstColumn;
    if (outcome.result == JOB_NOT_A_COMMAND && !tokens.empty()) {
        diagnostic.message =
            Quoted(tokens[0].text) + " is not a command word (LOAD, COPY or SELECT)";
        std::vector<std::string> nearest = Suggestions(tokens[0].text, CommandWords());
        if (!nearest.empty())
            diagnostic.message += "; did you mean " + SuggestionText(nearest) + "?";
        for (const std::string& word : nearest)
            diagnostic.suggestions.push_back(
                Suggestion{word, first + tokens[0].offset, first + tokens[0].end});
    } else if (outcome.result == JOB_BAD_ARGUMENT && tokens.size() == 1) {
        offset = tokens[0].offset;
        diagnostic.message = "the command word " + Quoted(tokens[0].text) +
                             " stands alone; a program argument must follow";
    } else if (outcome.result == JOB_BAD_ARGUMENT && tokens.size() >= 2) {
        offset = tokens[1].offset;
        std::string reason = ProgramArgumentReason(
            ToUpperAscii(tokens[1].text), ClassifyCommand(tokens[0].text.c_str()) == kSelectCommand,
            defaultDirectory);
        diagnostic.message = Quoted(tokens[1].text) + ": " +
                             (reason.empty() ? "not a valid program argument" : reason);
    } else if (outcome.result == JOB_BAD_CHANNEL) {
        if (tokens.size() >= 3) {
            offset = tokens[2].offset;
            ChannelAdvice advice = AdviseChannel(tokens[0].text, tokens[2].text, known);
            diagnostic.message = advice.reason.empty()
                                     ? Quoted(tokens[2].text) + ": " + diagnostic.message
                                     : advice.reason;
            // The name's characters as the line holds them: blanks inside the argument are
            // the library's to drop.
            JobLineTokens places;
            LocateJobLineTokens(piece->text.c_str(), &places);
            for (const std::string& name : advice.names) {
                size_t start =
                    TokenCharacterOffset(piece->text.c_str(), places, 2, advice.nameOffset);
                size_t end = TokenCharacterOffset(piece->text.c_str(), places, 2,
                                                  advice.nameOffset + advice.nameLength - 1) +
                             1;
                diagnostic.suggestions.push_back(Suggestion{name, first + start, first + end});
            }
        } else if (tokens.size() == 2) {
            offset = tokens[1].end;
            diagnostic.message = "there is no channel argument";
        }
    }
    if (!tokens.empty() && offset == 0)
        offset = tokens[0].offset;
    diagnostic.column = first + offset;
    diagnostic.endColumn = first + TokenEnd(piece->text, offset);
    if (static_cast<long long>(piece->fileLine) != outcome.libraryLine)
        diagnostic.message += " (the library's line " + std::to_string(outcome.libraryLine) + ")";
    return diagnostic;
}

std::string ProgramArgumentReason(const std::string& argument, bool isSelect,
                                  const std::string& defaultDirectory) {
    if (isSelect && HoldsWildcard(argument.c_str()))
        return "SELECT takes no wildcard in its program argument";
    ProgramPathVerdict verdict = ExplainProgramPath(argument.c_str(), defaultDirectory.c_str());
    std::string limit = std::to_string(verdict.limit);
    switch (verdict.fault) {
        case ProgramPathFault::kNone:
            break;
        case ProgramPathFault::kArgumentTooLong:
            return "the program argument has " + Characters(verdict.length) + ", more than " +
                   limit;
        case ProgramPathFault::kBareNameHasSeparator:
            return "a bare program name holds a separator; a program with its directory starts "
                   "with one, as in /MPF/PART1.MPF";
        case ProgramPathFault::kBareNameTooLong:
            return "the bare program name has " + Characters(verdict.length) + ", more than " +
                   limit;
        case ProgramPathFault::kNoDefaultDirectory:
            return "a bare program name needs a default directory";
        case ProgramPathFault::kDefaultDirectoryTooLong:
            return "a bare program name takes the default directory, which has more than " + limit +
                   " characters";
        case ProgramPathFault::kNoComponentSeparator:
            return "no separator after the first component '" +
                   argument.substr(verdict.offset, verdict.length) +
                   "' (a program with its directory is written /DIRECTORY/NAME, a bare name has "
                   "no leading separator)";
        case ProgramPathFault::kFirstComponentTooLong:
            return "the first directory component has " + Characters(verdict.length) +
                   ", more than " + limit;
        case ProgramPathFault::kSecondComponentTooLong:
            return "the second directory component has " + Characters(verdict.length) +
                   ", more than " + limit;
    }
    return "";
}

}  // namespace joblist_tool
