/*
 * Starts the program by fork and exec, and turns the signals the front waits for into a readable
 * descriptor. A close-on-exec pipe tells the parent how the start went: a successful exec closes
 * it silently, while a step that fails in the child first writes its reason there. launch_program
 * therefore blocks until one or the other has happened.
 */
#include "program_launcher.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "retry_on_eintr.h"
#include "ttys0_namespace.h"

namespace quenda::vprinter {
namespace {

sigset_t watched_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, signal_number);
    return set;
}

[[noreturn]] void fail_in_child(int report_fd, const std::string& why) {
    ssize_t ignored = write(report_fd, why.data(), why.size());
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the parent. The parent goes by
    // the text in the pipe, not by the 127.
    _exit(127);
}

}  // namespace

SignalWatch::SignalWatch() {
    sigset_t set = watched_signals();
    // Blocking comes first: a signal left unblocked would take its normal action, such as SIGTERM
    // ending the front, instead of waiting for the signalfd.
    sigprocmask(SIG_BLOCK, &set, &previous_);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

SignalWatch::~SignalWatch() {
    if (fd_ >= 0) close(fd_);
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

pid_t launch_program(const LaunchPlan& plan, std::string* error) {
    if (plan.argv.empty()) {
        if (error) *error = "no program to run";
        return -1;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    // Sends out what is still buffered, so that it comes before the program's output and the child
    // inherits no pending copy.
    std::fflush(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        if (error) *error = std::string("fork: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        if (!plan.ttys0_slave.empty()) {
            std::string why = quenda_ns::enter_ttys0_namespace(plan.ttys0_slave);
            if (!why.empty()) fail_in_child(report[1], "cannot bind the printer over /dev/ttyS0: " + why);
        }
        for (const auto& [name, value] : plan.environment) setenv(name.c_str(), value.c_str(), 1);
        if (!plan.preload.empty()) {
            const char* earlier = std::getenv("LD_PRELOAD");
            std::string preload = plan.preload;
            // The earlier list is kept behind the new entry: "a.so" added to "b.so" gives
            // "a.so:b.so". The plan's environment is already set, so an LD_PRELOAD from there is
            // extended too.
            if (earlier != nullptr && earlier[0] != '\0') preload += std::string(":") + earlier;
            setenv("LD_PRELOAD", preload.c_str(), 1);
            // A program built with AddressSanitizer wants its runtime first;
            // the stand-in is harmless ahead of it.
            const char* asan = std::getenv("ASAN_OPTIONS");
            std::string options =
                asan != nullptr && asan[0] != '\0' ? std::string(asan) + ":" : std::string();
            setenv("ASAN_OPTIONS", (options + "verify_asan_link_order=0").c_str(), 1);
        }
        // The program does not outlive the printer it prints on, even one
        // killed outright. Asked for last before exec, where no change of
        // credentials can clear it; a parent already gone is caught here.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            fail_in_child(report[1], "the virtual printer ended before the program started");
        // exec keeps the signal mask, so without this the program would start with SIGTERM,
        // SIGCHLD and the others blocked.
        sigprocmask(SIG_SETMASK, &plan.signal_mask, nullptr);
        std::vector<char*> args;
        for (const auto& arg : plan.argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        fail_in_child(report[1], "cannot run " + plan.argv[0] + ": " + std::strerror(errno));
    }
    // While the parent held its own write end, the read below would never reach end of file.
    close(report[1]);
    std::string why;
    char buffer[256];
    ssize_t n;
    while ((n = retry_on_eintr([&] { return read(report[0], buffer, sizeof buffer); })) > 0)
        why.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    if (!why.empty()) {
        int status;
        // Reaps the failed child, which would otherwise remain as a zombie, since the caller gets
        // no pid to wait for.
        retry_on_eintr([&] { return waitpid(pid, &status, 0); });
        if (error) *error = why;
        return -1;
    }
    return pid;
}

// Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
int exit_status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return 1;
}

}  // namespace quenda::vprinter
