// The language server's message loop, and its diagnostics of one job list, callable on their own
// (the command, the fuzz target and the benchmark use them).
#pragma once

#include <string>

#include "host.h"
#include "json.h"
#include "lsp_channel.h"

namespace joblist_tool {

// Serves the messages of the stream until `exit` or the end of the input, with the panel of the
// options; the exit status. LspCommand serves stdin and stdout.
int ServeLanguageClient(const Options& options, LspStream& stream);

// What `check` reports about a job list's text (UTF-8, as the editor holds it), as the LSP
// diagnostics of the document `uri`: the text is written in the panel's code page to `file` (a
// file of the host's private TempDir), checked there, and removed. `name` names the job list.
Json JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                        const std::string& text, const std::string& file);

}  // namespace joblist_tool
