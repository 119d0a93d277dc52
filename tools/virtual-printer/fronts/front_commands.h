// The fronts' subcommands of quenda-virtual-printer, for its dispatcher.
// Each takes the words after the subcommand's name and returns the exit
// status.
#pragma once

#include <string>
#include <vector>

namespace quenda::vprinter {

// run [state options] [--out DIR] [--control PATH] [--parallel] -- PROGRAM ARGS...
int run_command(const std::vector<std::string>& args);

// set [--control PATH] KEY=VALUE...
int set_command(const std::vector<std::string>& args);

}  // namespace quenda::vprinter
