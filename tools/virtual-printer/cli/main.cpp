// quenda-virtual-printer: a virtual receipt printer. The first argument names
// the subcommand; to add one, add a line to the table.
#include <cstdio>
#include <span>
#include <string_view>

#include "render_command.h"
#include "run_command.h"
#include "serve_command.h"
#include "set_command.h"

namespace {

namespace cli = quenda::vprinter::cli;

// Each subcommand takes the words after its name and returns the exit status.
struct Subcommand {
    std::string_view name;
    // The usage line, which begins with the name because usage() prints nothing else for the
    // entry.
    std::string_view summary;
    int (*run)(std::span<char* const> args);
};

// Both the dispatch in main() and the usage text read this table, so a new entry shows up in both.
constexpr Subcommand kSubcommands[] = {
    {"render", "render --out DIR [--input FILE] [KEY=VALUE ...]: print a captured byte stream",
     cli::render_command},
    {"run", "run [STATE OPTIONS] [--out DIR] [--parallel] -- PROGRAM ARGS...: PROGRAM prints on /dev/ttyS0",
     cli::run_command},
    {"serve",
     "serve --sockets DIR [STATE OPTIONS] [--out DIR] [--until-hangup]: the printer on DIR/serial.sock and "
     "DIR/parallel.sock",
     cli::serve_command},
    {"set", "set [--control PATH] KEY=VALUE...: change the state of the printer a run serves",
     cli::set_command},
};

// The stream decides the exit status: help that was asked for goes to stdout and gives 0, a wrong
// call goes to stderr and gives 2.
int usage(std::FILE* to) {
    std::fprintf(to, "usage: quenda-virtual-printer SUBCOMMAND [ARGS]\n");
    for (const Subcommand& s : kSubcommands)
        std::fprintf(to, "  %.*s\n", static_cast<int>(s.summary.size()), s.summary.data());
    return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char* const> args(argv, static_cast<size_t>(argc));
    // args[0] is the program's own name, so one word means no subcommand.
    if (args.size() < 2) return usage(stderr);
    const std::string_view name = args[1];
    // Tested before the table, so an entry named "help" would not be reached.
    if (name == "--help" || name == "-h" || name == "help") return usage(stdout);
    // The handler gets only the words after its name: "set A=1" passes it one word.
    for (const Subcommand& s : kSubcommands)
        if (s.name == name) return s.run(args.subspan(2));
    std::fprintf(stderr, "quenda-virtual-printer: unknown subcommand \"%s\"\n", args[1]);
    return usage(stderr);
}
