// The language server's diagnostics of one job list, callable on their own (the server and its
// benchmark use them).
#pragma once

#include <string>

#include "host.h"
#include "json.h"

namespace joblist_tool {

// What `check` reports about a job list's text (UTF-8, as the editor holds it), as the LSP
// diagnostics of the document `uri`: the text is written in the panel's code page to `file` (a
// file of the host's private TempDir), checked there, and removed. `name` names the job list.
Json JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                        const std::string& text, const std::string& file);

}  // namespace joblist_tool
