/*
 * Answers a hover request with text about the job line under the cursor. Hover obtains the
 * document's analysis and hands it to HoverOf, which looks up the line's records and finds the
 * token at the position. The token's kind then picks the builder: command, program or channel
 * argument, the last split further by its form. A builder with nothing to say yields an empty
 * string, and the description of the line's records is shown instead. The builders work in the
 * panel's code page, and the result becomes UTF-8 only when it is wrapped as JSON.
 */
#include "lsp/hover.h"

#include <algorithm>
#include <vector>

#include "analysis/line_tokens.h"
#include "lsp/diagnostics.h"
#include "lsp/features.h"
#include "lsp/requests.h"
#include "support/ascii.h"
#include "support/code_page.h"
#include "views/line_words.h"

namespace joblist_tool {
namespace {

// A gap returns first, so its number and NC are never shown. Channel 2 of NC1 with the text "Left"
// reads "channel 2 of NC NC1 (Left)".
std::string ChannelPlace(const ChannelInfo& channel) {
    if (channel.isAGap)
        return "a gap in the menu, no channel";
    std::string place =
        "channel " + std::to_string(channel.channelNumber) + " of NC " + channel.ncName;
    return channel.ncText.empty() ? place : place + " (" + channel.ncText + ")";
}

// The channel of that name in a language file's sets; null when it has none.
const ChannelInfo* ChannelIn(const std::vector<ChannelSetInfo>& sets, const std::string& name) {
    // The first match in set order wins. The pointer leads into `sets`, so it is valid only as
    // long as the caller's vector.
    for (const ChannelSetInfo& set : sets) {
        for (const ChannelInfo& channel : set.channels) {
            if (EqualsIgnoreCase(channel.name, name))
                return &channel;
        }
    }
    return nullptr;
}

// The first channel of the name in the network's sets supplies spelling and place; the other sets
// and the languages are then searched by the same name.
std::string ChannelWords(const PanelTables& tables, const std::string& name) {
    const ChannelInfo* channel = ChannelIn(tables.network.sets, name);
    if (channel == nullptr)
        return "**channel " + name + "**: no channel of that name in NetNames.ini\n";
    std::string text = "**channel " + channel->name + "**: " + ChannelPlace(*channel) + "\n\n";
    std::vector<std::string> sets, texts;
    // Each set is wrapped in a temporary vector for the search, so the pointer that comes back
    // dangles after the test and may only be compared with null.
    for (const ChannelSetInfo& set : tables.network.sets) {
        if (ChannelIn({set}, name) != nullptr)
            sets.push_back(set.name);
    }
    // A language that lacks the channel and one that has it with an empty text both read "(no
    // text)", so each language keeps its entry.
    for (const LanguageTexts& language : tables.languages) {
        const ChannelInfo* in = ChannelIn(language.sets, name);
        texts.push_back(language.code + ": " +
                        (in == nullptr || in->text.empty() ? std::string("(no text)") : in->text));
    }
    text += "in the sets " + Joined(sets) + "\n\n";
    if (!texts.empty())
        text += "texts: " + Joined(texts, "; ") + "\n";
    return text;
}

std::string SetWords(const PanelTables& tables, const std::string& name) {
    // The first set of that name is described and a later one of the same name is not reached. A
    // found set shows its own spelling, an unknown one the name as passed in.
    for (const ChannelSetInfo& set : tables.network.sets) {
        if (!EqualsIgnoreCase(set.name, name))
            continue;
        std::string text =
            "**set " + set.name + "**" + (set.text.empty() ? "" : " (" + set.text + ")");
        text += ": its channels\n\n";
        for (const ChannelInfo& channel : set.channels)
            text += "- " + channel.name + ": " + ChannelPlace(channel) +
                    (channel.text.empty() ? "" : ", " + channel.text) + "\n";
        return text;
    }
    return "**set " + name + "**: no set of that name in NetNames.ini\n";
}

// Gathers an NC from two independent sources, the channel sets and the list of connections, so an
// NC may have channels without being connected, or the reverse.
std::string NcWords(const PanelTables& tables, const std::string& name) {
    const NetworkNames& network = tables.network;
    std::string ncText;
    std::vector<std::string> channels;
    for (const ChannelSetInfo& set : network.sets) {
        for (const ChannelInfo& channel : set.channels) {
            if (!EqualsIgnoreCase(channel.ncName, name) || channel.isAGap)
                continue;
            // The first text that is not empty is kept; later ones do not replace it.
            if (ncText.empty())
                ncText = channel.ncText;
            std::string entry = channel.name + " (" + std::to_string(channel.channelNumber) + ")";
            // A channel that stands in several sets is listed once. Name and number are compared
            // together, so "A (1)" and "A (2)" both stay.
            if (std::find(channels.begin(), channels.end(), entry) == channels.end())
                channels.push_back(entry);
        }
    }
    bool connected = false;
    for (const std::string& nc : network.connectedNcs)
        connected = connected || EqualsIgnoreCase(nc, name);
    std::string text = "**NC " + name + "**" + (ncText.empty() ? "" : " (" + ncText + ")");
    text += connected ? ": connected to the panel\n\n" : ": not among the panel's connections\n\n";
    text +=
        "channels: " + (channels.empty() ? std::string("none in NetNames.ini") : Joined(channels)) +
        "\n";
    return text;
}

// The channel argument by its form, as the line's command reads it.
std::string ArgumentWords(const PanelTables& tables, CommandKind command,
                          const std::string& argument) {
    std::string upper = ToUpperAscii(argument);
    // Every command but SELECT has its argument read by the rules of COPY. The view gives offsets
    // into `upper`, so the name must be cut from that same string.
    ChannelArgumentView view =
        LineChannelView(command == kSelectCommand ? kSelectCommand : kCopyCommand, upper);
    std::string name = upper.substr(view.nameOffset, view.nameLength);
    switch (view.form) {
        case ChannelForm::kSet:
            return SetWords(tables, name);
        case ChannelForm::kChannel:
            return ChannelWords(tables, name);
        case ChannelForm::kNc:
            return NcWords(tables, name);
        case ChannelForm::kNcChannel: {
            // The number stays text: "NC1,2" gives "2", which is compared with the decimal form of
            // each channel number.
            std::string number = upper.substr(upper.find(',') + 1);
            std::string text = "**channel " + number + " of NC " + name + "**";
            // Unlike the list of an NC's channels, a gap counts as a match here and is named as
            // one.
            for (const ChannelSetInfo& set : tables.network.sets) {
                for (const ChannelInfo& channel : set.channels) {
                    if (EqualsIgnoreCase(channel.ncName, name) &&
                        std::to_string(channel.channelNumber) == number)
                        return text + ": " + channel.name + (channel.isAGap ? ", a gap" : "") +
                               " in NetNames.ini\n";
                }
            }
            return text + ": no channel of NetNames.ini\n";
        }
        case ChannelForm::kAllConnected:
            return "**every NC connected to the panel**: " + Joined(tables.network.connectedNcs) +
                   "\n";
        // An empty answer makes HoverOf fall back to the words about the whole line.
        default:
            return "";
    }
}

// The program as its command lines carry it, what the analysis made of it, and the trees of the
// drive that have it.
std::string ProgramWords(const std::vector<LineRecord>& records,
                         const std::vector<ProgramCopy>& copies, bool hasDrive) {
    std::string text;
    for (const LineRecord& record : records) {
        // Without a path there is no program to report on, so the reason takes the place of the
        // rest for this record.
        if (record.path.empty()) {
            text += "**program**: no path formed; " + WhyNone(record) + "\n\n";
            continue;
        }
        text += "**program** `" + record.path + "`\n\n";
        // Tested before the command lines, so a missing program is given as the reason rather than
        // the general words for a line that writes nothing.
        if (record.Has(LineNote::kProgramNotFound)) {
            text += "not on the drive: the line is left out\n\n";
        } else if (record.commandLines > 0) {
            std::vector<std::string> targets;
            for (const LineTarget& target : record.targets)
                targets.push_back(TargetWords(target));
            text += "written for " + Joined(targets) + "\n\n";
        } else {
            text += "writes " + NothingWritten(record) + "\n\n";
        }
    }
    std::vector<std::string> trees;
    for (const ProgramCopy& copy : copies)
        trees.push_back(copy.tree);
    // Without a drive `copies` says nothing about the program, so this case must come before "in
    // no tree of the drive".
    if (!hasDrive)
        text += "no drive is given (--drive, drive= in joblist.ini)\n";
    else
        text +=
            trees.empty() ? "in no tree of the drive\n" : "on the drive in " + Joined(trees) + "\n";
    return text;
}

Json Markdown(const std::string& text) {
    return Json{{"contents", Json{{"kind", "markdown"}, {"value", Utf8FromWindows1252(text)}}}};
}

}  // namespace

// Passes the panel along, which HoverOf needs for program and channel words. A null analysis gives
// a null result, meaning no hover.
Json Hover(Document& document, LoadedPanel& panel, const Json& params) {
    PositionIn(document, params);  // a position of the wrong form is refused before any analysis
    const DocumentAnalysis* analysed = AnalysisOf(document, panel);
    return analysed != nullptr ? HoverOf(document, *analysed, params, &panel) : Json();
}

// A line after a faulty line has its record too: the analysis went on from the next line.
Json HoverOf(const Document& document, const DocumentAnalysis& analysed, const Json& params,
             const LoadedPanel* panel) {
    LineAt at = PositionIn(document, params);
    if (!analysed.unwritten.empty())
        return Json();
    const JobListAnalysis& analysis = analysed.analysis;
    std::vector<LineRecord> records = analysis.lines.OfFileLine(at.line_number + 1);
    // Must precede the plain test for no records, which would hide why the line was not analysed.
    // The reason goes out as plain text, so no character in it acts as Markdown.
    if (records.empty() && !analysis.unanalysed.empty()) {
        return Json{{"contents", Json{{"kind", "plaintext"},
                                      {"value", Utf8FromWindows1252(analysis.unanalysed)}}}};
    }
    if (records.empty())
        return Json();
    std::string record;
    for (const LineRecord& each : records)
        record += LineInWords(each);
    std::vector<PlacedToken> tokens = PlaceLineTokens(at.line);
    // `token` points into `tokens`, which must stay alive and unchanged until the words are built.
    const PlacedToken* token = TokenAt(tokens, at.character);
    // A blank line has no tokens, so the first is read only after the test.
    CommandKind command = tokens.empty() ? kNoCommand : ClassifyCommand(tokens[0].text.c_str());
    if (token == nullptr || command == kNotACommand || command == kNoCommand)
        return Markdown(record);
    std::string words;
    if (token->kind == LineTokenKind::kCommandWord)
        words = "**" + CommandMeaning(command) + "**\n\n" + record;
    else if (token->kind == LineTokenKind::kProgram && panel != nullptr)
        words = ProgramWords(
            records, ProgramCopies(panel->tables, token->text, panel->options.defaultDirectory),
            !panel->tables.drive.empty());
    else if (token->kind == LineTokenKind::kChannel && panel != nullptr)
        words = ArgumentWords(panel->tables, command, token->text);
    // Words are empty for a comment or extra token, for a program or channel without a panel, and
    // for an argument form without words of its own.
    return Markdown(words.empty() ? record : words);
}

}  // namespace joblist_tool
