// The answers of the language server about one line, from the core's split of it and the
// panel's tables.
#include "lsp/features.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "analysis/line_tokens.h"
#include "host/panel_platform.h"
#include "host/program_drive.h"
#include "joblist/job_line.h"
#include "joblist/program_path.h"
#include "lsp/positions.h"
#include "support/ascii.h"
#include "support/code_page.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

// LSP completion item kinds.
constexpr int kKindModule = 9;
constexpr int kKindValue = 12;
constexpr int kKindEnum = 13;
constexpr int kKindKeyword = 14;
constexpr int kKindFile = 17;
constexpr int kKindFolder = 19;
constexpr int kKindEnumMember = 20;

// The entries of a folder, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(directory);
    }
    return names;
}

// The entry of the folder of that name, case ignored as on the panel; empty when none.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name) {
    for (const std::string& entry : FolderEntries(folder)) {
        if (EqualsIgnoreCase(entry, name))
            return folder + "/" + entry;
    }
    return "";
}

// The panel's drive as the library's file service finds its way on it, read afresh for each
// request: the drive may change between two.
class PanelDrive {
  public:
    explicit PanelDrive(const std::string& root) : drive_(root, quiet_) {}
    std::vector<DriveTree> Trees() { return drive_.Trees(); }
    std::optional<std::string> FolderOf(const DriveTree& tree,
                                        const std::string& programDirectory) {
        return drive_.FolderOf(tree, programDirectory);
    }

  private:
    Messages quiet_;
    ProgramDrive drive_;
};

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           EqualsIgnoreCase(text.substr(text.size() - end.size()), end);
}

Json Item(const std::string& label, int kind, const std::string& detail, size_t start, size_t end) {
    Json item{{"label", Utf8FromWindows1252(label)}, {"kind", kind}};
    if (!detail.empty())
        item["detail"] = Utf8FromWindows1252(detail);
    Json range{{"start", Json{{"line", 0}, {"character", start}}},
               {"end", Json{{"line", 0}, {"character", end}}}};
    item["textEdit"] = Json{{"range", range}, {"newText", Utf8FromWindows1252(label)}};
    return item;
}

// Adds the item unless one of its label is there; a program on several NCs names them all.
void AddUnique(Json& items, std::vector<std::string>& seen, Json item) {
    std::string label = item["label"].get<std::string>();
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != label)
            continue;
        if (item.contains("detail") && items[i].contains("detail"))
            items[i]["detail"] =
                items[i]["detail"].get<std::string>() + ", " + item["detail"].get<std::string>();
        return;
    }
    seen.push_back(label);
    items.push_back(std::move(item));
}

// The items in the command's one order of names, whatever order the folders were listed in.
void SortByLabel(Json& items) {
    std::sort(items.begin(), items.end(), [](const Json& a, const Json& b) {
        return NameOrder(a["label"].get<std::string>(), b["label"].get<std::string>());
    });
}

// The programs and program folders of the drive for a program argument typed so far: "/" and
// "/MP" give the folders ("/MPF/"), "/MPF/" the programs of every tree in the folder that the
// core makes of it (MPF.DIR).
void ProgramItems(const PanelTables& panel, const std::string& typed, size_t start, size_t end,
                  Json& items) {
    std::vector<std::string> seen;
    PanelDrive drive(panel.drive);
    size_t separator = typed.size() > 1 ? typed.rfind('/') : std::string::npos;
    if (separator == 0 || separator == std::string::npos) {
        constexpr size_t kSuffixLength = sizeof kProgramFolderSuffix - 1;
        for (const DriveTree& tree : drive.Trees()) {
            for (const std::string& entry : FolderEntries(tree.folder)) {
                if (EndsWithIgnoringCase(entry, kProgramFolderSuffix) &&
                    KindOf(tree.folder + "/" + entry) == EntryKind::kDirectory) {
                    std::string folder =
                        ToUpperAscii(entry.substr(0, entry.size() - kSuffixLength));
                    AddUnique(items, seen, Item("/" + folder + "/", kKindFolder, "", start, end));
                }
            }
        }
        SortByLabel(items);
        return;
    }
    // The directory part of a program in the typed folder, by the core's rules.
    std::string argument = ToUpperAscii(typed.substr(0, separator + 1)) + "X";
    char noDirectory[] = "";
    ProgramPath path;
    if (ResolveProgramPath(argument.c_str(), noDirectory, &path) != JOB_DONE)
        return;
    std::string programDirectory(path.directoryPart, path.directoryLength);
    std::string head = typed.substr(0, size_t(path.filePart - argument.c_str()));
    for (const DriveTree& tree : drive.Trees()) {
        std::optional<std::string> folder = drive.FolderOf(tree, programDirectory);
        if (!folder)
            continue;
        for (const std::string& entry : FolderEntries(*folder)) {
            if (KindOf(*folder + "/" + entry) == EntryKind::kFile)
                AddUnique(items, seen,
                          Item(head + ToUpperAscii(entry), kKindFile, tree.name, start, end));
        }
    }
    SortByLabel(items);
}

// The NCs of the panel, with the text that a channel of each gives it.
std::vector<std::pair<std::string, std::string>> NcNames(const NetworkNames& network) {
    std::vector<std::pair<std::string, std::string>> ncs;
    auto add = [&ncs](const std::string& name, const std::string& text) {
        for (auto& known : ncs) {
            if (EqualsIgnoreCase(known.first, name)) {
                if (known.second.empty())
                    known.second = text;
                return;
            }
        }
        ncs.emplace_back(name, text);
    };
    for (const std::string& nc : network.connectedNcs)
        add(nc, "");
    for (const ChannelSetInfo& set : network.sets) {
        for (const ChannelInfo& channel : set.channels)
            add(channel.ncName, channel.ncText);
    }
    return ncs;
}

// A channel's texts, each distinct one once, and the sets it stands in: a channel of two sets
// is one item.
struct ChannelEntry {
    std::string name;
    std::vector<std::string> texts, sets;
};

std::vector<ChannelEntry> ChannelEntries(const NetworkNames& network) {
    std::vector<ChannelEntry> channels;
    auto addOnce = [](std::vector<std::string>& list, const std::string& text) {
        if (!text.empty() && std::find(list.begin(), list.end(), text) == list.end())
            list.push_back(text);
    };
    for (const ChannelSetInfo& set : network.sets) {
        for (const ChannelInfo& channel : set.channels) {
            if (channel.isAGap)
                continue;
            auto known = std::find_if(channels.begin(), channels.end(), [&](const auto& entry) {
                return EqualsIgnoreCase(entry.name, channel.name);
            });
            if (known == channels.end())
                known = channels.insert(channels.end(), ChannelEntry{channel.name, {}, {}});
            addOnce(known->texts, channel.text);
            addOnce(known->sets, set.name);
        }
    }
    return channels;
}

// The names of the channel argument's form being typed: after "CG=" the sets, after "CH=" the
// channels, after "NC=" the NCs; before any "=" the three forms themselves.
void ChannelItems(const NetworkNames& network, const std::string& typed, size_t start, size_t end,
                  Json& items) {
    std::string key = ToUpperAscii(typed.substr(0, typed.find('=') + 1));
    if (typed.find('=') == std::string::npos) {
        items.push_back(Item(kSetKey, kKindKeyword, "a channel set", start, end));
        items.push_back(Item(kChannelKey, kKindKeyword, "a channel", start, end));
        items.push_back(Item(kNcKey, kKindKeyword, "an NC", start, end));
    } else if (key == kSetKey) {
        std::vector<std::string> seen;
        for (const ChannelSetInfo& set : network.sets)
            AddUnique(items, seen, Item(kSetKey + set.name, kKindEnum, set.text, start, end));
    } else if (key == kChannelKey) {
        for (const ChannelEntry& channel : ChannelEntries(network)) {
            std::string detail = Joined(channel.texts);
            detail += (detail.empty() ? "in " : "; in ") + Joined(channel.sets);
            items.push_back(Item(kChannelKey + channel.name, kKindEnumMember, detail, start, end));
        }
    } else if (key == kNcKey) {
        for (const auto& [nc, text] : NcNames(network))
            items.push_back(Item(kNcKey + nc, kKindModule, text, start, end));
    }
}

// The items whose label starts with what is typed, the case of A-Z ignored as the library
// ignores it.
void KeepTyped(Json& items, const std::string& typed) {
    Json kept = Json::array();
    for (Json& item : items) {
        std::string label = Windows1252FromUtf8(item["label"].get<std::string>());
        if (label.size() >= typed.size() && EqualsIgnoreCase(label.substr(0, typed.size()), typed))
            kept.push_back(std::move(item));
    }
    items = std::move(kept);
}

// The line of NetNames.ini (from 0) where a name that the channel argument writes is defined,
// whatever the line's command makes of it: a set or a channel by its section, an NC by its entry
// in the connections; in CH=NC,NUMBER the NC, as SELECT reads it.
std::vector<DefinitionPlace> ChannelDefinition(const PanelTables& panel, const std::string& text) {
    const NetworkNames& network = panel.network;
    std::vector<DefinitionPlace> places;
    if (!network.fileFound)
        return places;
    ChannelArgumentView view = LineChannelView(kCopyCommand, text);
    if (view.form == ChannelForm::kNcChannel)
        view = LineChannelView(kSelectCommand, text);
    if (view.nameLength == 0)
        return places;
    std::string name = text.substr(view.nameOffset, view.nameLength);
    uint32_t line = 0;
    if (view.form == ChannelForm::kSet || view.form == ChannelForm::kChannel) {
        line = ProfileEntryLine(panel.panelDirectory, "NetNames.ini", name.c_str(), nullptr);
    } else if (view.form == ChannelForm::kNc || view.form == ChannelForm::kNcChannel) {
        for (size_t i = 0; i < network.connectedNcs.size() && line == 0; ++i) {
            if (EqualsIgnoreCase(network.connectedNcs[i], name)) {
                std::string section = "conn " + network.owner;
                std::string key = "conn_" + std::to_string(i + 1);
                line = ProfileEntryLine(panel.panelDirectory, "NetNames.ini", section.c_str(),
                                        key.c_str());
            }
        }
    }
    if (line > 0)
        places.push_back(DefinitionPlace{network.filePath, line - 1});
    return places;
}

// The definition of a program argument: its file on every tree of the drive that has it.
std::vector<DefinitionPlace> ProgramDefinition(const PanelTables& panel, const std::string& text,
                                               const std::string& defaultDirectory) {
    std::vector<DefinitionPlace> places;
    for (const ProgramCopy& copy : ProgramCopies(panel, text, defaultDirectory))
        places.push_back(DefinitionPlace{copy.file, 0});
    return places;
}

}  // namespace

std::vector<PlacedToken> PlaceLineTokens(const std::string& line) {
    JobLineTokens places;
    int16_t count = LocateJobLineTokens(line.c_str(), &places);
    const LineTokenKind kinds[] = {LineTokenKind::kCommandWord, LineTokenKind::kProgram,
                                   LineTokenKind::kChannel, LineTokenKind::kExtra};
    std::vector<PlacedToken> tokens;
    for (int16_t i = 0; i < count; ++i)
        tokens.push_back(PlacedToken{kinds[i], places.offsets[i], places.ends[i],
                                     places.split + places.offsets[i]});
    // A comment or remark runs from the cut to the end of the editor's line.
    if (places.cut < places.length)
        tokens.push_back(
            PlacedToken{LineTokenKind::kComment, places.cut, line.size(), line.substr(places.cut)});
    return tokens;
}

std::vector<ProgramCopy> ProgramCopies(const PanelTables& panel, const std::string& text,
                                       const std::string& defaultDirectory) {
    std::vector<ProgramCopy> copies;
    std::string argument = ToUpperAscii(text);
    std::vector<char> directory(defaultDirectory.begin(), defaultDirectory.end());
    directory.push_back('\0');
    ProgramPath path;
    if (ResolveProgramPath(argument.c_str(), directory.data(), &path) != JOB_DONE)
        return copies;
    std::string programDirectory(path.directoryPart, path.directoryLength);
    std::string file(path.filePart, path.fileLength);
    PanelDrive drive(panel.drive);
    for (const DriveTree& tree : drive.Trees()) {
        std::optional<std::string> folder = drive.FolderOf(tree, programDirectory);
        std::string program = folder ? EntryIgnoringCase(*folder, file) : "";
        if (!program.empty() && KindOf(program) == EntryKind::kFile)
            copies.push_back(ProgramCopy{tree.name, program});
    }
    return copies;
}

std::string Joined(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : between) + part;
    return text;
}

const PlacedToken* TokenAt(const std::vector<PlacedToken>& tokens, size_t character) {
    for (const PlacedToken& token : tokens) {
        if (token.start <= character && character <= token.end)
            return &token;
    }
    return nullptr;
}

Json CompletionItems(const PanelTables& panel, const std::string& line, size_t character) {
    Json items = Json::array();
    std::vector<PlacedToken> tokens = PlaceLineTokens(line);
    size_t index = 0;
    size_t start = character, end = character;
    for (const PlacedToken& token : tokens) {
        if (token.kind == LineTokenKind::kComment) {
            if (character >= token.start)
                return items;
            break;
        }
        if (token.start <= character && character <= token.end) {
            start = token.start;
            end = token.end;
            break;
        }
        if (token.end < character)
            ++index;
    }
    // The items are those of what is typed before the cursor; the edit replaces the whole token,
    // so that completing inside a token leaves none of it behind.
    std::string typed = line.substr(start, character - start);
    // The split drops the blanks inside a channel argument.
    if (index == 2)
        typed.erase(std::remove_if(typed.begin(), typed.end(),
                                   [](char c) { return c == ' ' || c == '\t'; }),
                    typed.end());
    switch (index) {
        case 0:
            for (const CommandWord& command : kCommandWords)
                items.push_back(Item(command.word, kKindKeyword, "", start, end));
            break;
        case 1:
            ProgramItems(panel, typed, start, end, items);
            break;
        case 2:
            ChannelItems(panel.network, typed, start, end, items);
            break;
        case 3:
            if (!tokens.empty() && ClassifyCommand(tokens[0].text.c_str()) == kSelectCommand)
                items.push_back(Item(kDiskArgument, kKindValue, "", start, end));
            break;
        default:
            break;
    }
    KeepTyped(items, typed);
    return items;
}

std::vector<DefinitionPlace> Definitions(const PanelTables& panel, const std::string& line,
                                         size_t character, const std::string& defaultDirectory) {
    std::vector<PlacedToken> tokens = PlaceLineTokens(line);
    const PlacedToken* token = TokenAt(tokens, character);
    if (token == nullptr)
        return {};
    if (token->kind == LineTokenKind::kChannel)
        return ChannelDefinition(panel, token->text);
    if (token->kind == LineTokenKind::kProgram)
        return ProgramDefinition(panel, token->text, defaultDirectory);
    return {};
}

const std::vector<std::string>& SemanticTokenTypes() {
    static const std::vector<std::string> types = {"keyword", "string", "parameter", "comment"};
    return types;
}

std::vector<int> SemanticTokens(const std::vector<std::string>& lines,
                                const std::vector<std::string>& utf8Lines) {
    std::vector<int> data;
    size_t previousLine = 0, previousStart = 0;
    for (size_t number = 0; number < lines.size(); ++number) {
        std::vector<PlacedToken> tokens = PlaceLineTokens(lines[number]);
        // The arguments of a word that is no command mean nothing to the library.
        bool command = !tokens.empty() && tokens[0].kind == LineTokenKind::kCommandWord &&
                       ClassifyCommand(tokens[0].text.c_str()) != kNotACommand;
        for (const PlacedToken& token : tokens) {
            int type = -1;
            switch (token.kind) {
                case LineTokenKind::kCommandWord:
                    type = command ? 0 : -1;
                    break;
                case LineTokenKind::kProgram:
                    type = command ? 1 : -1;
                    break;
                case LineTokenKind::kChannel:
                    type = command ? 2 : -1;
                    break;
                case LineTokenKind::kComment:
                    type = 3;
                    break;
                case LineTokenKind::kExtra:
                    break;
            }
            if (type < 0)
                continue;
            size_t start = Utf16Offset(utf8Lines[number], token.start);
            size_t end = Utf16Offset(utf8Lines[number], token.end);
            data.push_back(int(number - previousLine));
            data.push_back(int(number == previousLine ? start - previousStart : start));
            data.push_back(int(end - start));
            data.push_back(type);
            data.push_back(0);
            previousLine = number;
            previousStart = start;
        }
    }
    return data;
}

}  // namespace joblist_tool
