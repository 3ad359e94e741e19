// lsp: the language server on stdin and stdout; it sets up a host of its own for each panel it is
// pointed at.
#include "commands/commands.h"
#include "host/host.h"
#include "lsp/channel.h"
#include "lsp/server.h"

namespace joblist_tool {

int LspCommand(Host& host) {
    LspChannel channel;
    if (!channel.Open()) {
        host.messages.Error("the language server cannot take stdout for its messages");
        return kExitSetup;
    }
    return ServeLanguageClient(host.options, channel);
}

}  // namespace joblist_tool
