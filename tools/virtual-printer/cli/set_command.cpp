/*
 * Sorts the words after "set" into a socket path and KEY=VALUE assignments, settles which control
 * socket to use, and sends the assignments there in one call. A path on the command line wins over
 * the one in the environment, which wins over a search. The exit status is 2 for a usage mistake,
 * 1 when no path is found or the assignments are not accepted, 0 when they are.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_channel.h"
#include "set_command.h"
#include "socket_places.h"

namespace quenda::vprinter::cli {

int set_command(std::span<char* const> raw) {
    const std::vector<std::string> args(raw.begin(), raw.end());
    std::string path;
    std::vector<std::string> assignments;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--control" && i + 1 < args.size()) {
            path = args[++i];
        } else if (args[i].rfind("--control=", 0) == 0) {
            // 10 is the length of "--control=". An empty rest counts as no path, so the
            // environment is asked next.
            path = args[i].substr(10);
        } else if (args[i].find('=') != std::string::npos && args[i].rfind("--", 0) != 0) {
            assignments.push_back(args[i]);
        } else {
            std::fprintf(stderr, "quenda-virtual-printer set: not an assignment: %s\n", args[i].c_str());
            // One bad word refuses the whole command: the assignments before it are dropped too,
            // so none is sent.
            assignments.clear();
            break;
        }
    }
    if (assignments.empty()) {
        std::fputs(
            "usage: quenda-virtual-printer set [--control PATH] KEY=VALUE...\n"
            "  e.g. drawer=open paper=out document=after:3 presenter=holding offline=yes\n",
            stderr);
        return 2;
    }
    if (path.empty()) {
        // A program running on the printer finds it through its environment.
        const char* inherited = std::getenv(kControlSocketEnv);
        if (inherited != nullptr && inherited[0] != '\0') path = inherited;
    }
    if (path.empty()) {
        std::string why;
        path = find_control_path(&why);
        if (path.empty()) {
            std::fprintf(stderr, "quenda-virtual-printer set: %s\n", why.c_str());
            return 1;
        }
    }
    std::string report;
    bool accepted = send_assignments(path, assignments, &report);
    if (!report.empty()) std::fprintf(stderr, "quenda-virtual-printer set: %s", report.c_str());
    return accepted ? 0 : 1;
}

}  // namespace quenda::vprinter::cli
