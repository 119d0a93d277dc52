// `quenda-virtual-printer run`: a program on the virtual printer, then the
// pictures of what it printed.
#pragma once

#include <span>

namespace quenda::vprinter::cli {

// run [state options] [--out DIR] [--control PATH] [--parallel] -- PROGRAM ARGS...
// Takes the words after "run"; returns the exit status.
int run_command(std::span<char* const> args);

}  // namespace quenda::vprinter::cli
