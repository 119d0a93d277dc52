// The fronts' subcommands of quenda-virtual-printer, for its dispatcher.
// Each takes the words after the subcommand's name and returns the exit
// status.
#pragma once

#include <span>

namespace quenda::vprinter {

// run [state options] [--out DIR] [--control PATH] [--parallel] -- PROGRAM ARGS...
int run_command(std::span<char* const> args);

// set [--control PATH] KEY=VALUE...
int set_command(std::span<char* const> args);

}  // namespace quenda::vprinter
