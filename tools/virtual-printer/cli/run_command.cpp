#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_messages.h"
#include "control_channel.h"
#include "core_session.h"
#include "live_view.h"
#include "output_directory.h"
#include "run_command.h"
#include "run_front.h"

namespace quenda::vprinter::cli {
namespace {

constexpr const char* kRunPrefix = "quenda-virtual-printer run";

// The live view of a run started with --web; null without.
std::unique_ptr<WebFront> start_web_front(const RunOptions& options, std::string* error) {
    if (options.web.empty()) return nullptr;
    WebOptions web;
    // The page changes the state through the control socket, as `set` does;
    // without --control it is told where the run made one (announce_control).
    web.control_path = options.control_path;
    web.out_dir = options.out_dir;
    web.link = options.parallel ? "parallel /dev/parport0 (and serial /dev/ttyS0)" : "serial /dev/ttyS0";
    return start_live_view(options.web, web, error);
}

}  // namespace

int run_command(std::span<char* const> raw) {
    const std::vector<std::string> args(raw.begin(), raw.end());
    RunOptions options;
    std::string error;
    if (!parse_run_arguments(args, &options, &error)) {
        std::fprintf(stderr, "%s: %s\n%s", kRunPrefix, error.c_str(), kRunUsage);
        return 2;
    }
    // The folder is checked before the program starts: pages are written as
    // they are printed.
    std::optional<OutputDirectory> out = OutputDirectory::open(options.out_dir, &error);
    if (!out) return report_failure(kRunPrefix, error);
    std::unique_ptr<WebFront> web = start_web_front(options, &error);
    if (!options.web.empty() && !web) return report_failure(kRunPrefix, error);
    options.announce_control = [&web](const std::string& path, const std::string& not_findable) {
        if (not_findable.empty()) {
            std::fprintf(stderr, "quenda-virtual-printer: control socket %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "quenda-virtual-printer: control socket %s (set --control %s: %s)\n",
                         path.c_str(), path.c_str(), not_findable.c_str());
        }
        if (web) web->control_socket_at(path);
    };
    // A run's folder holds that run's pages only, not those of a longer
    // earlier one; they stay when the run does not start (a typo, a program
    // that cannot run, a port in use).
    options.starting = [&options] { remove_earlier_output_or_say(kRunPrefix, options.out_dir); };
    auto printer =
        web ? make_watched_core_session(std::move(*out), *web) : make_core_session(std::move(*out));
    int status = run_on_virtual_printer(options, *printer, &error);
    if (web) web->stop();  // after the last pages, which the page still shows
    if (status < 0) return report_failure(kRunPrefix, error);
    std::fprintf(stderr, "quenda-virtual-printer: the receipts are in %s\n", options.out_dir.c_str());
    return status;
}

}  // namespace quenda::vprinter::cli
