#include "run_front.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "control_channel.h"
#include "exclusive_mark.h"
#include "local_socket.h"
#include "parallel_wire.h"
#include "program_launcher.h"
#include "run_endpoints.h"
#include "socket_places.h"
#include "ttys0_namespace.h"

namespace quenda::vprinter {
namespace {

constexpr const char* kStandinName = "libquenda-ieee1284-standin.so";

// Options that take a value, as "--name VALUE" or "--name=VALUE".
bool takes_value(const std::string& name) {
    return name == "--out" || name == "--control" || name == "--standin" || name == "--set" ||
           name == "--web";
}

bool set_nonblocking_cloexec(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// The pty the program prints on. The front keeps the slave open as well, so
// the master never reads a hang-up while the program has the port closed.
struct PseudoTerminal {
    UniqueFd master;
    UniqueFd slave;
    std::string slave_path;
};

bool open_pseudo_terminal(PseudoTerminal* pty, std::string* error) {
    int master = -1;
    int slave = -1;
    char name[PATH_MAX] = {0};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        if (error) *error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    pty->master.reset(master);
    pty->slave.reset(slave);
    pty->slave_path = name;
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    if (!set_nonblocking_cloexec(master) || fcntl(slave, F_SETFD, FD_CLOEXEC) != 0) {
        if (error) *error = std::string("cannot set up the pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Whether the machine has a node at /dev/ttyS0 that a program could open.
bool machine_has_ttys0() {
    struct stat st {};
    return lstat("/dev/ttyS0", &st) == 0 || errno != ENOENT;
}

// What the program is given and what the front serves, set up step by step;
// declared in the order they are set up, so that they go in the reverse one.
struct RunPorts {
    PseudoTerminal pty;
    ExclusiveMarkWatch exclusive_mark;
    LaunchPlan plan;
    RunDescriptors endpoints;
    ControlPlace control;
    PrivateDirectory private_dir;
    LocalListener parallel;
};

bool apply_settings(const std::vector<std::string>& assignments, PrinterSession& printer,
                    std::string* error) {
    for (const auto& assignment : assignments) {
        std::string why;
        if (!printer.apply(assignment, &why)) {
            if (error) *error = "bad setting " + assignment + (why.empty() ? "" : ": " + why);
            return false;
        }
    }
    return true;
}

// Without a namespace the program would see the machine's own /dev/ttyS0,
// which a program falling back to the serial port would open: only a
// parallel run on a machine without one goes ahead.
bool may_run_without_namespace(const RunOptions& options, const std::string& no_namespace,
                               std::string* error) {
    if (no_namespace.empty()) return true;
    if (!options.parallel) {
        if (error) *error = "cannot put the printer on /dev/ttyS0 (" + no_namespace + ")";
        return false;
    }
    if (machine_has_ttys0()) {
        if (error)
            *error = "cannot hide the machine's /dev/ttyS0 from the program behind the printer (" +
                     no_namespace + "); not running it where it could open that port";
        return false;
    }
    return true;
}

bool open_serial_front(RunPorts* ports, std::string* error) {
    if (!open_pseudo_terminal(&ports->pty, error)) return false;
    ports->plan.ttys0_slave = ports->pty.slave_path;
    ports->endpoints.pty_master = ports->pty.master.get();
    // Without the watch the port works all the same, only a mark left by a
    // killed program stays.
    if (ports->exclusive_mark.start(ports->pty.slave_path, ports->pty.slave.get(), nullptr))
        ports->endpoints.exclusive_mark = &ports->exclusive_mark;
    return true;
}

bool open_control(const RunOptions& options, RunPorts* ports, std::string* error) {
    if (!ports->control.open(options.control_path, error)) return false;
    ports->endpoints.control_listener = ports->control.listener();
    ports->plan.environment.emplace_back(kControlSocketEnv, ports->control.socket_path());
    if (options.announce_control && options.control_path.empty())
        options.announce_control(ports->control.socket_path(), ports->control.not_findable());
    return true;
}

bool open_parallel_front(const RunOptions& options, RunPorts* ports, std::string* error) {
    std::string standin = options.standin.empty() ? default_standin_path() : options.standin;
    if (access(standin.c_str(), R_OK) != 0) {
        if (error) *error = "no libieee1284 stand-in at " + standin;
        return false;
    }
    if (!ports->private_dir.create(error)) return false;
    ports->parallel = listen_local(ports->private_dir.path() + "/parallel.sock", error);
    if (!ports->parallel.valid()) return false;
    ports->endpoints.parallel_listener = ports->parallel.get();
    ports->plan.environment.emplace_back(QUENDA_VP_PARALLEL_SOCKET_ENV, ports->parallel.path());
    ports->plan.preload = standin;
    return true;
}

// The child's pid, or -1 with the reason.
pid_t start_program(const RunOptions& options, const SignalWatch& signals, RunPorts* ports,
                    std::string* error) {
    if (signals.fd() < 0) {
        if (error) *error = std::string("signalfd: ") + std::strerror(errno);
        return -1;
    }
    ports->endpoints.signal_fd = signals.fd();
    ports->plan.argv = options.program;
    ports->plan.signal_mask = signals.previous_mask();
    pid_t child = launch_program(ports->plan, error);
    if (child >= 0 && options.starting) options.starting();
    return child;
}

}  // namespace

bool parse_run_arguments(const std::vector<std::string>& args, RunOptions* options, std::string* error) {
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.rfind("--", 0) != 0) break;  // the program, without a "--"
        std::string name = arg.substr(0, arg.find('='));
        std::string value;
        if (arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
        } else if (takes_value(name)) {
            if (i + 1 >= args.size()) {
                if (error) *error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (name == "--out") {
            options->out_dir = value;
        } else if (name == "--control") {
            options->control_path = value;
        } else if (name == "--standin") {
            options->standin = value;
        } else if (name == "--web") {
            options->web = value;
        } else if (name == "--set") {
            options->assignments.push_back(value);
        } else if (name == "--parallel" && arg == name) {
            options->parallel = true;
        } else if (name == "--offline" && arg == name) {
            options->assignments.push_back("offline=yes");
        } else if (arg.find('=') != std::string::npos) {
            // --drawer=open and friends: any printer setting as an option.
            options->assignments.push_back(arg.substr(2));
        } else {
            if (error) *error = "unknown option " + arg;
            return false;
        }
        if ((name == "--out" || name == "--control" || name == "--standin" || name == "--web") &&
            value.empty()) {
            if (error) *error = name + " needs a value";
            return false;
        }
    }
    options->program.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (options->program.empty()) {
        if (error) *error = "no program given";
        return false;
    }
    return true;
}

std::string default_standin_path() {
    char self[PATH_MAX] = {0};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return kStandinName;
    std::string exe(self, static_cast<std::size_t>(n));
    const std::string dir = exe.substr(0, exe.rfind('/') + 1);
    // Beside the program in the build tree; where it was installed otherwise.
    const std::string beside = dir + kStandinName;
    if (access(beside.c_str(), F_OK) == 0) return beside;
    return dir + QUENDA_STANDIN_FROM_BINDIR + "/" + kStandinName;
}

int run_on_virtual_printer(const RunOptions& options, PrinterSession& printer, std::string* error) {
    if (!apply_settings(options.assignments, printer, error)) return -1;
    const std::string& no_namespace = quenda_ns::ttys0_namespace_unavailable();
    if (!may_run_without_namespace(options, no_namespace, error)) return -1;
    RunPorts ports;
    // With --parallel the serial front is there too when it can be.
    if (no_namespace.empty() && !open_serial_front(&ports, error)) return -1;
    if (!open_control(options, &ports, error)) return -1;
    if (options.parallel && !open_parallel_front(options, &ports, error)) return -1;
    SignalWatch signals;
    pid_t child = start_program(options, signals, &ports, error);
    if (child < 0) return -1;
    int status = exit_status_of(serve_until_exit(printer, ports.endpoints, child));
    if (!printer.finish_and_render(options.out_dir, error)) return -1;
    return status;
}

}  // namespace quenda::vprinter
