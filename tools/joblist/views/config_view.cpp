/*
 * Prints the settings and the channel configuration that start-up read, as lines for a reader or
 * as one JSON object. The text form goes through Report, which escapes control characters, and
 * sends the load's messages to stderr; the JSON form builds nested objects and prints them in one
 * piece. TableState condenses the messages and the menu switch into one phrase, which both print
 * functions take as a parameter and show as given. The host and the network are only read.
 */
#include "views/config_view.h"

#include <cstdarg>
#include <cstdio>

#include "host/host.h"
#include "support/ascii.h"
#include "support/json.h"
#include "views/json_view.h"

namespace joblist_tool {
namespace {

// Only the texts go into the JSON list of messages; caption and location are left out.
std::vector<std::string> MessageTexts(const NetworkNames& network) {
    std::vector<std::string> texts;
    for (const StartupMessage& message : network.messages)
        texts.push_back(message.text);
    return texts;
}

}  // namespace

std::string TableState(const NetworkNames& network) {
    // A message outweighs the menu switch: with a message and the menu off, the answer is still
    // "not published". Only the first message is quoted, though the list may hold more.
    if (!network.messages.empty()) {
        const StartupMessage& message = network.messages.front();
        return "not published: " + message.text + " (" + MessageLocation(message) + ")";
    }
    if (!network.menuOn)
        return "off (ShowChanMenu is \"" + network.showChanMenu + "\")";
    return "loaded";
}

namespace {

// One line of the text report: the panel's names and texts may hold control characters, which
// are shown escaped, so that none moves the cursor of a terminal.
void Report(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The text is formatted twice, first to measure and then to write. A va_list cannot be read
    // again once vsnprintf has used it, so the measuring pass gets a copy.
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // One byte more than the length holds the terminating NUL, which the resize below drops again:
    // "ab\n" measures 3, takes 4 bytes and ends as 3. A negative length, which is a formatting
    // error, leaves one byte and so an empty line.
    std::string line(length > 0 ? size_t(length) + 1 : 1, '\0');
    std::vsnprintf(&line[0], line.size(), format, arguments);
    va_end(arguments);
    line.resize(line.size() - 1);
    // The closing newline is taken off before the escaping and put back after it, or it would be
    // shown as an escape and the line would not end. Newlines inside the text do get escaped.
    bool ends = !line.empty() && line.back() == '\n';
    if (ends)
        line.pop_back();
    std::fputs((ControlsEscaped(line) + (ends ? "\n" : "")).c_str(), stdout);
}

void PrintSettings(const Host& host) {
    const PanelSettings& s = host.settings;
    if (!host.options.projectFile.empty())
        Report("project file %s\n", host.options.projectFile.c_str());
    Report("panel %s, tav.ini %s\n", host.options.panel.c_str(),
           s.settingsFileFound ? "read" : "missing (defaults)");
    Report("  IgnoreMissingProgramAndChan %ld: existence and channel tests %s\n",
           s.ignoreMissingProgramAndChan, s.testsOn ? "on" : "off");
    Report("  DornMachineName \"%s\": machine-switch mode %s\n", s.machineName.c_str(),
           s.machineSwitchMode ? "on" : "off");
    // The form of the path, from the path the core forms for an empty name: the TempDir is too
    // long for every name where even that one is refused.
    std::string commandFile = CommandFilePath(s, "");
    // The placeholder goes in front of the last dot, so "T\.x" would read "T\<name>.x". An empty
    // path is left alone: it has no dot, and insert throws when given npos.
    if (!commandFile.empty())
        commandFile.insert(commandFile.rfind('.'), "<name>");
    Report("  TempDir %s: CommandFile %s, ListingFile %s\n", s.tempDirectory.c_str(),
           commandFile.empty() ? "none (TempDir too long for any name)" : commandFile.c_str(),
           s.listingFilePath.empty() ? "none (TempDir too long for \\job_tmp.in)"
                                     : s.listingFilePath.c_str());
    if (NativePath(s.tempDirectory).empty())
        Report("  natively refused: %s\n", NativePathProblem(s.tempDirectory).c_str());
    Report("  Language %s: %s\n", s.languageCode.c_str(), s.languageFileName.c_str());
}

void PrintChannels(const NetworkNames& network) {
    for (const ChannelSetInfo& set : network.sets) {
        Report("  set %s \"%s\"\n", set.name.c_str(), set.text.c_str());
        for (const ChannelInfo& channel : set.channels) {
            // A name under 15 characters is padded to line up the column; a longer one is printed
            // whole and shifts the rest of its line.
            Report("    %-15s \"%s\" on %s \"%s\", channel %s%s\n", channel.name.c_str(),
                   channel.text.c_str(), channel.ncName.c_str(), channel.ncText.c_str(),
                   std::to_string(channel.channelNumber).c_str(), channel.isAGap ? ", gap" : "");
        }
    }
}

void PrintNetwork(const NetworkNames& network, const std::string& state) {
    Report("NetNames.ini %s, owner \"%s\"\n", network.fileFound ? "read" : "missing",
           network.owner.c_str());
    std::string ncs;
    for (const std::string& nc : network.connectedNcs)
        ncs += (ncs.empty() ? "" : ", ") + nc;
    Report("  connected NCs: %s\n", ncs.empty() ? "none" : ncs.c_str());
    Report("  channel table: %s\n", state.c_str());
    // Without sets the text leaves out the default names, while NetworkJson writes them in either
    // case.
    if (network.sets.empty())
        return;
    Report("  default set \"%s\", default channel \"%s\"\n", network.defaultSet.c_str(),
           network.defaultChannel.c_str());
    PrintChannels(network);
}

JsonObject ChannelJson(const ChannelInfo& channel) {
    JsonObject json;
    json.Add("name", channel.name).Add("text", channel.text);
    json.Add("nc", channel.ncName).Add("ncText", channel.ncText);
    json.AddNumber("number", channel.channelNumber);
    json.AddBool("gap", channel.isAGap);
    return json;
}

JsonObject NetworkJson(const NetworkNames& network, const std::string& state) {
    std::vector<JsonObject> sets;
    for (const ChannelSetInfo& set : network.sets) {
        std::vector<JsonObject> channels;
        for (const ChannelInfo& channel : set.channels)
            channels.push_back(ChannelJson(channel));
        sets.push_back(
            JsonObject().Add("name", set.name).Add("text", set.text).Add("channels", channels));
    }
    JsonObject json;
    json.AddBool("found", network.fileFound).Add("owner", network.owner);
    json.Add("connectedNcs", network.connectedNcs).Add("channelTable", state);
    json.Add("defaultSet", network.defaultSet).Add("defaultChannel", network.defaultChannel);
    return json.Add("sets", sets);
}

JsonObject SettingsJson(const PanelSettings& s) {
    JsonObject json;
    json.AddBool("found", s.settingsFileFound);
    json.AddNumber("ignoreMissingProgramAndChan", s.ignoreMissingProgramAndChan);
    json.AddBool("testsOn", s.testsOn).Add("dornMachineName", s.machineName);
    json.AddBool("machineSwitchMode", s.machineSwitchMode).Add("tempDir", s.tempDirectory);
    // An empty path means that none could be formed, for which the text form has words; here null
    // keeps it apart from a real path.
    if (s.listingFilePath.empty())
        json.AddNull("listingFile");
    else
        json.Add("listingFile", s.listingFilePath);
    json.Add("language", s.languageCode);
    return json.Add("languageFile", s.languageFileName);
}

}  // namespace

void PrintConfigText(const Host& host, const NetworkNames& network, const std::string& state) {
    PrintSettings(host);
    PrintNetwork(network, state);
    std::fflush(stdout);  // the report before its messages, also through a pipe
    for (const StartupMessage& message : network.messages) {
        // The three parts are escaped one by one, so the newline of the format stays a real one.
        std::fprintf(stderr, "%s: %s: %s\n", ControlsEscaped(MessageLocation(message)).c_str(),
                     ControlsEscaped(message.caption).c_str(),
                     ControlsEscaped(message.text).c_str());
    }
}

void PrintConfigJson(const Host& host, const NetworkNames& network, const std::string& state) {
    JsonObject report = JsonReport("config");
    report.Add("panel", host.options.panel);
    // The key is written either way; null says that no project file was given.
    if (host.options.projectFile.empty())
        report.AddNull("projectFile");
    else
        report.Add("projectFile", host.options.projectFile);
    report.Add("settings", SettingsJson(host.settings))
        .Add("netNames", NetworkJson(network, state));
    report.Add("messages", MessageTexts(network));
    std::printf("%s\n", report.Text().c_str());
}

}  // namespace joblist_tool
