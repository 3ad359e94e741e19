// config: what start-up read from the panel directory, in the form asked for; exit status 1 when
// the library gave a message on the channel configuration.
#include <cstdio>

#include "commands/commands.h"
#include "host/host.h"
#include "support/ascii.h"
#include "views/config_page.h"
#include "views/config_view.h"

namespace joblist_tool {

int ConfigCommand(Host& host) {
    NetworkNames network = ReadNetworkNames(host.options.panel, host.settings.languageFileName);
    std::string state = TableState(network);
    int status = network.messages.empty() ? kExitSuccess : kExitFault;
    if (host.options.format == OutputFormat::kHtml) {
        std::vector<LanguageSets> languages = {{host.settings.languageCode, network.sets}};
        for (const std::string& code : LanguageCodes(host.options.panel)) {
            if (!EqualsIgnoreCase(code, host.settings.languageCode))
                languages.push_back(
                    {code, ReadChannelSetsIn(host.options.panel, "chan_" + code + ".txt")});
        }
        std::fputs(ConfigPage(host.options.panel, host.settings, network, state, languages).c_str(),
                   stdout);
    } else if (host.options.json) {
        PrintConfigJson(host, network, state);
    } else {
        PrintConfigText(host, network, state);
    }
    return status;
}

}  // namespace joblist_tool
