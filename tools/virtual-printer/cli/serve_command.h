// `quenda-virtual-printer serve`: the printer on a serial and a parallel unix
// socket in a folder, for an emulator's ports; its pages and transcript into
// a folder when it ends.
#pragma once

#include <span>

namespace quenda::vprinter::cli {

// serve --sockets DIR [state options] [--out DIR] [--control PATH] [--until-hangup]
// Takes the words after "serve"; returns the exit status.
int serve_command(std::span<char* const> args);

}  // namespace quenda::vprinter::cli
