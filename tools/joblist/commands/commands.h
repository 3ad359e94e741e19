// The commands of joblist, one file each. Each returns the exit status.
#pragma once

namespace joblist_tool {

struct Host;

int RunCommand(Host& host);
int ScanCommand(Host& host);
int CheckCommand(Host& host);
// Sets up a host of its own for each side, one after the other.
int DiffCommand(Host& host);
int MergeCommand(Host& host);
int ConfigCommand(Host& host);
// The language server sets up a host of its own for each panel it is pointed at.
int LspCommand(Host& host);
// Made from the command's tables alone, without a host.
int CompletionCommand();

}  // namespace joblist_tool
