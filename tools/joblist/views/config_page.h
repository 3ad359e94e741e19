// The HTML view of config: the channel menu as the operator sees it.
#pragma once

#include <string>
#include <vector>

#include "host/panel.h"

namespace joblist_tool {

// The channel sets with the texts of one language file.
struct LanguageSets {
    std::string code;
    std::vector<ChannelSetInfo> sets;
};

// The page; the first language is the panel's own, whose sets give the grid.
std::string ConfigPage(const std::string& panel, const PanelSettings& settings,
                       const NetworkNames& network, const std::string& tableState,
                       const std::vector<LanguageSets>& languages);

}  // namespace joblist_tool
