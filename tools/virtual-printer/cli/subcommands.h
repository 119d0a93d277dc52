// The subcommands of quenda-virtual-printer. Each lives in its own file and
// takes the arguments after its name; it returns the process exit status.
#pragma once

#include <span>
#include <string_view>

namespace quenda::vprinter::cli {

struct Subcommand {
    std::string_view name;
    std::string_view summary;
    int (*run)(std::span<char* const> args);
};

// render --out DIR [--input FILE] [KEY=VALUE ...]
int run_render(std::span<char* const> args);

// serve --sockets DIR [STATE OPTIONS] [--out DIR] [--control PATH] [--until-hangup]
int run_serve(std::span<char* const> args);

}  // namespace quenda::vprinter::cli
