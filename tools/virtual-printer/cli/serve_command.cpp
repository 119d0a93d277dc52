// serve: the printer on a serial socket and a parallel socket in a folder,
// for whatever connects there (an emulator's serial and parallel ports); the
// pages and the transcript are written when it ends, as `run` writes them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core_session.h"
#include "earlier_output.h"
#include "live_view.h"
#include "local_socket.h"
#include "output_directory.h"
#include "program_launcher.h"
#include "serve_command.h"
#include "socket_front.h"

namespace quenda::vprinter::cli {
namespace {

constexpr const char* kServeUsage =
    "usage: quenda-virtual-printer serve --sockets DIR [--paper=ok|near-end|out] [--drawer=open|closed]\n"
    "         [--document=absent|present|after:N] [--presenter=empty|holding] [--offline]\n"
    "         [--set KEY=VALUE]... [--out DIR] [--control PATH] [--until-hangup] [--web [ADDRESS:]PORT]\n"
    "  listens on DIR/serial.sock (a serial line's bytes, both ways) and DIR/parallel.sock\n"
    "  (a parallel port's data bytes); ends on SIGTERM or SIGINT, or with --until-hangup once\n"
    "  every link that connected has hung up. The control socket (default DIR/control.sock)\n"
    "  also takes flow=xoff and flow=xon, sent on the serial line at once. --web serves the\n"
    "  live view (127.0.0.1 unless an address is given).\n";

struct ServeOptions {
    std::string sockets_dir;
    std::string out_dir = "receipts";
    std::string control_path;  // empty: DIR/control.sock
    std::string web;           // "[ADDRESS:]PORT" of the live view; empty: none
    std::vector<std::string> assignments;
    bool until_hangup = false;
};

bool parse(std::span<char* const> raw, ServeOptions* options, std::string* error) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string arg = raw[i];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::string* target = name == "--sockets"   ? &options->sockets_dir
                              : name == "--out"     ? &options->out_dir
                              : name == "--control" ? &options->control_path
                              : name == "--web"     ? &options->web
                                                    : nullptr;
        if (target != nullptr || name == "--set") {
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < raw.size()) {
                value = raw[++i];
            }
            if (value.empty()) {
                *error = name + " needs a value";
                return false;
            }
            if (target != nullptr) {
                *target = value;
            } else {
                options->assignments.push_back(value);
            }
        } else if (arg == "--until-hangup") {
            options->until_hangup = true;
        } else if (arg == "--offline") {
            options->assignments.emplace_back("offline=yes");
        } else if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            options->assignments.push_back(arg.substr(2));  // --drawer=open and the like
        } else {
            *error = "unknown argument " + arg;
            return false;
        }
    }
    if (options->sockets_dir.empty()) {
        *error = "--sockets DIR is needed";
        return false;
    }
    return true;
}

int fail(const std::string& error) {
    std::fprintf(stderr, "quenda-virtual-printer serve: %s\n", error.c_str());
    return 1;
}

}  // namespace

int serve_command(std::span<char* const> args) {
    ServeOptions options;
    std::string error;
    if (!parse(args, &options, &error)) {
        std::fprintf(stderr, "quenda-virtual-printer serve: %s\n%s", error.c_str(), kServeUsage);
        return 2;
    }
    // The folder is checked before anything connects: pages are written as
    // they are printed, and the captures grow as the bytes come.
    std::optional<OutputDirectory> out = OutputDirectory::open(options.out_dir, &error);
    if (!out) return fail(error);
    // The same folder for the captures; the printer's output takes `out`.
    std::optional<OutputDirectory> captures = OutputDirectory::open(options.out_dir, &error);
    if (!captures) return fail(error);
    const std::string control_path =
        options.control_path.empty() ? options.sockets_dir + "/control.sock" : options.control_path;
    std::unique_ptr<WebFront> web;
    if (!options.web.empty()) {
        WebOptions view;
        view.control_path = control_path;
        view.out_dir = options.out_dir;
        view.link = "serial and parallel sockets in " + options.sockets_dir;
        web = start_live_view(options.web, view, &error);
        if (!web) return fail(error);
    }
    auto printer =
        web ? make_watched_core_session(std::move(*out), *web) : make_core_session(std::move(*out));
    for (const std::string& assignment : options.assignments) {
        std::string why;
        if (!printer->apply(assignment, &why)) return fail("bad setting " + assignment + ": " + why);
    }
    if (mkdir(options.sockets_dir.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("cannot create " + options.sockets_dir + ": " + std::strerror(errno));
    // Each goes away with the printer, unless someone else has put a file there since.
    LocalListener serial = listen_local(options.sockets_dir + "/serial.sock", &error);
    if (!serial.valid()) return fail(error);
    LocalListener parallel = listen_local(options.sockets_dir + "/parallel.sock", &error);
    if (!parallel.valid()) return fail(error);
    LocalListener control = listen_local(control_path, &error);
    if (!control.valid()) return fail(error);
    SignalWatch signals;
    if (signals.fd() < 0) return fail(std::string("signalfd: ") + std::strerror(errno));
    // The folder holds this printer's pages only, as after a run; what an
    // earlier one left stays until everything above has been checked.
    if (!remove_earlier_output(options.out_dir, &error))
        std::fprintf(stderr, "quenda-virtual-printer serve: %s; the new pages join what is there\n",
                     error.c_str());
    UniqueFd serial_capture(captures->create_file("serial-bytes.bin", &error));
    if (!serial_capture.valid()) return fail(error);
    UniqueFd parallel_capture(captures->create_file("parallel-bytes.bin", &error));
    if (!parallel_capture.valid()) return fail(error);

    SocketFront front(*printer, {.serial_listener = serial.get(),
                                 .parallel_listener = parallel.get(),
                                 .control_listener = control.get(),
                                 .signal_fd = signals.fd(),
                                 .serial_capture = serial_capture.get(),
                                 .parallel_capture = parallel_capture.get()});
    // Whoever waits for the printer to be ready reads this line.
    std::printf("serving %s %s, control %s\n", serial.path().c_str(), parallel.path().c_str(),
                control.path().c_str());
    std::fflush(stdout);
    const int ended_by = front.serve(options.until_hangup);
    const bool rendered = printer->finish_and_render(options.out_dir, &error);
    if (web) web->stop();  // after the last pages, which the page still shows
    if (!rendered) return fail(error);
    std::fprintf(stderr, "quenda-virtual-printer: %s; the receipts are in %s\n",
                 ended_by != 0 ? strsignal(ended_by) : "every link hung up", options.out_dir.c_str());
    return 0;
}

}  // namespace quenda::vprinter::cli
