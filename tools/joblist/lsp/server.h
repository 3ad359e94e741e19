// The language server's message loop, callable on any stream (the command serves stdin and
// stdout; the fuzz target and the benchmark their own).
#pragma once

#include "host/invocation.h"
#include "lsp/channel.h"

namespace joblist_tool {

// Serves the messages of the stream until `exit` or the end of the input, with the panel of the
// options; the exit status.
int ServeLanguageClient(const Options& options, LspStream& stream);

}  // namespace joblist_tool
