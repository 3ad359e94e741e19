// The command line of joblist: the command, its arguments and its options into the invocation.
#pragma once

#include <string>

#include "host/invocation.h"

namespace joblist_tool {

// Fills the options from the environment, then from the arguments, parsed by CLI11: one
// subcommand for each command, owning its options; the common options reach it by fallthrough.
// What no option gave comes from the project file above the job list. False with a message in the
// command's own words when the command line is wrong; the command is then left empty.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace joblist_tool
