// config --format=html: the channel menu as the operator sees it, one page. Sets are rows and
// their channels the columns, in the order of NetNames.ini; each channel shows its name, its text
// in every language file of the panel, its NC and channel number; gaps, the default set and the
// default channel are marked, and the load's messages name their NetNames.ini line.
#include "views/config_page.h"

#include <algorithm>

#include "views/html_page.h"

namespace joblist_tool {
namespace {

// Rules for class names that Cell, Grid and ConfigPage write as literals, so a name changed here
// must change there too. The default channel's outline has a negative offset and stays inside its
// own cell; it can stand together with the stripes of a gap, which are a background.
constexpr const char* kStyles =
    ".grid td{min-width:9em}.grid th.set{min-width:8em}"
    ".default{outline:3px solid #1a5fb4;outline-offset:-3px}"
    ".badge{display:inline-block;font-size:.75em;border:1px solid #1a5fb4;border-radius:.3em;"
    "padding:0 .3em;margin-left:.3em;color:#1a5fb4}"
    ".gap{background:repeating-linear-gradient(45deg,#fff,#fff 6px,#eee 6px,#eee 12px)}"
    ".empty{background:#f6f6f6}.name{font-weight:600}.lang{font-size:.8em;color:#555}"
    ".error{border-left:4px solid #c01c28;padding-left:.6em}";

// The indexes refer to the first language's sets, and the caller must keep both within them. Name,
// NC, channel number and marks come from that entry; the other languages add only their text. The
// panel's strings pass through HtmlText before they join the markup.
std::string Cell(const std::vector<LanguageSets>& languages, size_t set, size_t channel,
                 const NetworkNames& network) {
    const ChannelInfo& entry = languages.front().sets[set].channels[channel];
    // Both names must match: a channel of the same name in another set is not the default.
    bool isDefault = languages.front().sets[set].name == network.defaultSet &&
                     entry.name == network.defaultChannel;
    std::string classes = std::string(entry.isAGap ? "gap" : "") + (isDefault ? " default" : "");
    std::string html =
        "<td class=\"" + classes + "\"><span class=\"name\">" + HtmlText(entry.name) + "</span>";
    if (isDefault)
        html += " <span class=\"badge\">default channel</span>";
    if (entry.isAGap)
        html += " <span class=\"badge\">gap</span>";
    for (const LanguageSets& language : languages) {
        // Another language may hold fewer sets or channels than the first; it then gives no line
        // here, where an index past the end would be read otherwise. Languages are matched by
        // position, not by name.
        if (set >= language.sets.size() || channel >= language.sets[set].channels.size())
            continue;
        html += "<br><span class=\"lang\">" + HtmlText(language.code) + ":</span> " +
                HtmlText(language.sets[set].channels[channel].text);
    }
    html += "<br>" + HtmlText(entry.ncName);
    if (!entry.ncText.empty())
        html += " <span class=\"muted\">(" + HtmlText(entry.ncText) + ")</span>";
    html += ", channel " + std::to_string(entry.channelNumber) + "</td>";
    return html;
}

// Rows and columns follow the first language alone; a set that only a later language holds gets no
// row.
std::string Grid(const std::vector<LanguageSets>& languages, const NetworkNames& network) {
    const std::vector<ChannelSetInfo>& sets = languages.front().sets;
    // The widest set fixes the column count and shorter rows are filled up with empty cells: with
    // sets of 3 and 5 channels the table has 5 columns, and the first set's row ends in two empty
    // cells.
    size_t columns = 0;
    for (const ChannelSetInfo& set : sets)
        columns = std::max(columns, set.channels.size());
    std::string html = "<table class=\"grid\">\n<tr><th>set</th>";
    for (size_t c = 1; c <= columns; ++c)
        html += "<th>channel " + std::to_string(c) + "</th>";
    html += "</tr>\n";
    for (size_t s = 0; s < sets.size(); ++s) {
        bool isDefault = sets[s].name == network.defaultSet;
        html += "<tr><th class=\"set\"><span class=\"name\">" + HtmlText(sets[s].name) + "</span>";
        if (isDefault)
            html += " <span class=\"badge\">default set</span>";
        for (const LanguageSets& language : languages) {
            if (s < language.sets.size())
                html += "<br><span class=\"lang\">" + HtmlText(language.code) + ":</span> " +
                        HtmlText(language.sets[s].text);
        }
        html += "</th>";
        for (size_t c = 0; c < columns; ++c)
            html += c < sets[s].channels.size() ? Cell(languages, s, c, network)
                                                : "<td class=\"empty\"></td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace

// Messages of the load do not end the page: the sets read up to then are still shown below them,
// with a note that the operator's menu is off.
std::string ConfigPage(const std::string& panel, const PanelSettings& settings,
                       const NetworkNames& network, const std::string& tableState,
                       const std::vector<LanguageSets>& languages) {
    HtmlPage page("Channel menu of " + panel, kStyles);
    page.Add("<h1>Channel menu of <code>" + HtmlText(panel) + "</code></h1>\n");
    page.Add("<p>NetNames.ini " + std::string(network.fileFound ? "read" : "missing") +
             ", owner <code>" + HtmlText(network.owner) + "</code>; channel table: " +
             HtmlText(tableState) + ".<br>Language " + HtmlText(settings.languageCode) +
             "; existence and channel tests " + (settings.testsOn ? "on" : "off") +
             "; machine-switch mode " + (settings.machineSwitchMode ? "on" : "off") + ".</p>\n");
    if (!network.messages.empty()) {
        page.Add("<h2>Faults of the load</h2>\n");
        for (const StartupMessage& message : network.messages) {
            page.Add("<p class=\"error\"><code>" + HtmlText(MessageLocation(message)) +
                     "</code>: " + HtmlText(message.caption) + ": " + HtmlText(message.text) +
                     "</p>\n");
        }
    }
    // Each name is escaped before it is joined, so the text goes into the page as it is; if it
    // stays empty, no NC is connected.
    std::string ncs;
    for (const std::string& nc : network.connectedNcs)
        ncs += (ncs.empty() ? "" : ", ") + HtmlText(nc);
    page.Add("<h2>Connected NCs</h2>\n<p>" + (ncs.empty() ? std::string("none") : ncs) + "</p>\n");
    page.Add("<h2>Channel sets</h2>\n");
    // Grid and Cell call front() on the languages, which is undefined for an empty list, so the
    // page must end before them.
    if (languages.empty() || languages.front().sets.empty()) {
        page.Add("<p>No channel set was loaded.</p>\n");
        return page.Finish();
    }
    if (!network.messages.empty())
        page.Add(
            "<p>What the loader read before it stopped; the operator's channel menu is "
            "off.</p>\n");
    // One of the two names is enough for this line; the other then shows as an empty code element.
    if (!network.defaultSet.empty() || !network.defaultChannel.empty())
        page.Add("<p>Default set <code>" + HtmlText(network.defaultSet) +
                 "</code>, default channel <code>" + HtmlText(network.defaultChannel) +
                 "</code>.</p>\n");
    page.Add(Grid(languages, network));
    return page.Finish();
}

}  // namespace joblist_tool
