// quenda-virtual-printer: a virtual receipt printer. The first argument names
// the subcommand; to add one, add a line to the table.
#include <cstdio>
#include <span>

#include "front_commands.h"
#include "subcommands.h"

namespace {

using quenda::vprinter::cli::Subcommand;

constexpr Subcommand kSubcommands[] = {
    {"render", "render --out DIR [--input FILE] [KEY=VALUE ...]: print a captured byte stream",
     quenda::vprinter::cli::run_render},
    {"run", "run [STATE OPTIONS] [--out DIR] [--parallel] -- PROGRAM ARGS...: PROGRAM prints on /dev/ttyS0",
     quenda::vprinter::run_command},
    {"serve",
     "serve --sockets DIR [STATE OPTIONS] [--out DIR] [--until-hangup]: the printer on DIR/serial.sock and "
     "DIR/parallel.sock",
     quenda::vprinter::cli::run_serve},
    {"set", "set [--control PATH] KEY=VALUE...: change the state of the printer a run serves",
     quenda::vprinter::set_command},
};

int usage(std::FILE* to) {
    std::fprintf(to, "usage: quenda-virtual-printer SUBCOMMAND [ARGS]\n");
    for (const Subcommand& s : kSubcommands)
        std::fprintf(to, "  %.*s\n", static_cast<int>(s.summary.size()), s.summary.data());
    return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char* const> args(argv, static_cast<size_t>(argc));
    if (args.size() < 2) return usage(stderr);
    const std::string_view name = args[1];
    if (name == "--help" || name == "-h" || name == "help") return usage(stdout);
    for (const Subcommand& s : kSubcommands)
        if (s.name == name) return s.run(args.subspan(2));
    std::fprintf(stderr, "quenda-virtual-printer: unknown subcommand \"%s\"\n", args[1]);
    return usage(stderr);
}
