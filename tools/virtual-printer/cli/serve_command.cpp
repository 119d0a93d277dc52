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

#include "command_messages.h"
#include "core_session.h"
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

constexpr const char* kServePrefix = "quenda-virtual-printer serve";

int fail(const std::string& error) { return report_failure(kServePrefix, error); }

// The live view of a printer started with --web; null without.
std::unique_ptr<WebFront> start_web_front(const ServeOptions& options, const std::string& control_path,
                                          std::string* error) {
    if (options.web.empty()) return nullptr;
    WebOptions view;
    view.control_path = control_path;
    view.out_dir = options.out_dir;
    view.link = "serial and parallel sockets in " + options.sockets_dir;
    return start_live_view(options.web, view, error);
}

bool apply_settings(const std::vector<std::string>& assignments, PrinterSession& printer,
                    std::string* error) {
    for (const std::string& assignment : assignments) {
        std::string why;
        if (!printer.apply(assignment, &why)) {
            *error = "bad setting " + assignment + ": " + why;
            return false;
        }
    }
    return true;
}

// Each goes away with the printer, unless someone else has put a file there since.
struct ServeSockets {
    LocalListener serial;
    LocalListener parallel;
    LocalListener control;
};

bool open_sockets(const ServeOptions& options, const std::string& control_path, ServeSockets* sockets,
                  std::string* error) {
    if (mkdir(options.sockets_dir.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot create " + options.sockets_dir + ": " + std::strerror(errno);
        return false;
    }
    sockets->serial = listen_local(options.sockets_dir + "/serial.sock", error);
    if (!sockets->serial.valid()) return false;
    sockets->parallel = listen_local(options.sockets_dir + "/parallel.sock", error);
    if (!sockets->parallel.valid()) return false;
    sockets->control = listen_local(control_path, error);
    return sockets->control.valid();
}

// Every byte each link brings, in the output folder.
struct Captures {
    UniqueFd serial;
    UniqueFd parallel;
};

bool create_captures(OutputDirectory& folder, Captures* captures, std::string* error) {
    captures->serial.reset(folder.create_file("serial-bytes.bin", error));
    if (!captures->serial.valid()) return false;
    captures->parallel.reset(folder.create_file("parallel-bytes.bin", error));
    return captures->parallel.valid();
}

// Serves until a signal ends it, or with --until-hangup every link has hung
// up; returns the signal, 0 for the hang-up.
int serve_printer(PrinterSession& printer, const ServeSockets& sockets, const SignalWatch& signals,
                  const Captures& captures, bool until_hangup) {
    SocketFront front(printer, {.serial_listener = sockets.serial.get(),
                                .parallel_listener = sockets.parallel.get(),
                                .control_listener = sockets.control.get(),
                                .signal_fd = signals.fd(),
                                .serial_capture = captures.serial.get(),
                                .parallel_capture = captures.parallel.get()});
    // Whoever waits for the printer to be ready reads this line.
    std::printf("serving %s %s, control %s\n", sockets.serial.path().c_str(), sockets.parallel.path().c_str(),
                sockets.control.path().c_str());
    std::fflush(stdout);
    return front.serve(until_hangup);
}

int finish(PrinterSession& printer, WebFront* web, const std::string& out_dir, int ended_by) {
    std::string error;
    const bool rendered = printer.finish_and_render(out_dir, &error);
    if (web) web->stop();  // after the last pages, which the page still shows
    if (!rendered) return fail(error);
    std::fprintf(stderr, "quenda-virtual-printer: %s; the receipts are in %s\n",
                 ended_by != 0 ? strsignal(ended_by) : "every link hung up", out_dir.c_str());
    return 0;
}

}  // namespace

int serve_command(std::span<char* const> args) {
    ServeOptions options;
    std::string error;
    if (!parse(args, &options, &error)) {
        std::fprintf(stderr, "%s: %s\n%s", kServePrefix, error.c_str(), kServeUsage);
        return 2;
    }
    // The folder is checked before anything connects: pages are written as
    // they are printed, and the captures grow as the bytes come.
    std::optional<OutputDirectory> out = OutputDirectory::open(options.out_dir, &error);
    if (!out) return fail(error);
    // The same folder for the captures; the printer's output takes `out`.
    std::optional<OutputDirectory> capture_folder = OutputDirectory::open(options.out_dir, &error);
    if (!capture_folder) return fail(error);
    const std::string control_path =
        options.control_path.empty() ? options.sockets_dir + "/control.sock" : options.control_path;
    std::unique_ptr<WebFront> web = start_web_front(options, control_path, &error);
    if (!options.web.empty() && !web) return fail(error);
    auto printer =
        web ? make_watched_core_session(std::move(*out), *web) : make_core_session(std::move(*out));
    if (!apply_settings(options.assignments, *printer, &error)) return fail(error);
    ServeSockets sockets;
    if (!open_sockets(options, control_path, &sockets, &error)) return fail(error);
    SignalWatch signals;
    if (signals.fd() < 0) return fail(std::string("signalfd: ") + std::strerror(errno));
    // The folder holds this printer's pages only, as after a run; what an
    // earlier one left stays until everything above has been checked.
    remove_earlier_output_or_say(kServePrefix, options.out_dir);
    Captures captures;
    if (!create_captures(*capture_folder, &captures, &error)) return fail(error);
    const int ended_by = serve_printer(*printer, sockets, signals, captures, options.until_hangup);
    return finish(*printer, web.get(), options.out_dir, ended_by);
}

}  // namespace quenda::vprinter::cli
