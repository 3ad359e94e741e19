// The subcommands of joblist. Each returns the exit status.
#pragma once

#include "host.h"

namespace joblist_tool {

int RunCommand(Host& host);
int ScanCommand(Host& host);
int CheckCommand(Host& host);
int MergeCommand(Host& host);
int ConfigCommand(Host& host);
// The language server sets up a host of its own for each panel it is pointed at.
int LspCommand(Host& host);

}  // namespace joblist_tool
