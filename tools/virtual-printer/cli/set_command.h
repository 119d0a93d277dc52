// `quenda-virtual-printer set`: changes the state of the printer that a `run`
// is serving, through its control socket.
#pragma once

#include <span>

namespace quenda::vprinter::cli {

// set [--control PATH] KEY=VALUE...
// Takes the words after "set"; returns the exit status.
int set_command(std::span<char* const> args);

}  // namespace quenda::vprinter::cli
