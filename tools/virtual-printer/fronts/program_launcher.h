// Starts the program that prints on the virtual printer: in a private mount
// namespace with the pty slave bound over /dev/ttyS0 when asked, with the
// environment the fronts need, its standard input and output left alone. It
// is killed when the printer ends, however the printer ends.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace quenda::vprinter {

// Routes SIGCHLD, SIGTERM, SIGHUP, SIGINT and SIGQUIT to a signalfd for the
// front's event loop while it lives; the previous mask comes back after.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;
    int fd() const { return fd_; }
    const sigset_t& previous_mask() const { return previous_; }

private:
    int fd_ = -1;
    sigset_t previous_{};
};

struct LaunchPlan {
    std::vector<std::string> argv;  // argv[0] is looked up in PATH
    std::string ttys0_slave;        // bound over /dev/ttyS0 when not empty
    std::vector<std::pair<std::string, std::string>> environment;
    std::string preload;     // added to LD_PRELOAD when not empty
    sigset_t signal_mask{};  // the child's mask (the one before SignalWatch)
};

// The child's pid, or -1 with the reason when the program could not be
// started (namespace, exec): the child reports that before it is gone.
pid_t launch_program(const LaunchPlan& plan, std::string* error);

// Turns a wait status into an exit status the way a shell does: the code of a
// program that exited, 128 + the signal of one that was killed.
int exit_status_of(int wait_status);

}  // namespace quenda::vprinter
