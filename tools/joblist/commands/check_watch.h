// check --watch: a check, then another on every change of the job lists and of the files the
// panel's set-up reads, until Ctrl-C. Nothing on the screen is cleared: each round's report
// follows the one before.
#pragma once

namespace joblist_tool {

struct Host;

// Runs `checkOnce` on a host of its own for each round, set up anew, since the library reads the
// panel's files when it loads. Returns only when the watch cannot go on (exit status 3); Ctrl-C
// ends the run as it ends any other.
int WatchChecks(Host& host, int (*checkOnce)(Host&));

}  // namespace joblist_tool
