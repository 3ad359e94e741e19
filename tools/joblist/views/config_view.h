// The text and JSON views of config: the settings and the channel configuration as the library's
// start-up code read them, and its verdict on the channel configuration with the place in
// NetNames.ini it concerns. The page of the channel menu is config_page.h.
#pragma once

#include <string>
#include <vector>

#include "host/panel.h"

namespace joblist_tool {

struct Host;

// The channel table as start-up left it: "loaded", "off (...)" or "not published: ...".
std::string TableState(const NetworkNames& network);

// The report on stdout, the library's messages on stderr.
void PrintConfigText(const Host& host, const NetworkNames& network, const std::string& state);
// The --json object on stdout.
void PrintConfigJson(const Host& host, const NetworkNames& network, const std::string& state);

}  // namespace joblist_tool
