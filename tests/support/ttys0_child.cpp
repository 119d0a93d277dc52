/*
 * Runs a test body in a forked child that has entered the ttyS0 namespace, and ends that child
 * with _exit so that the parent's exit handlers do not run twice.
 */
#include "ttys0_child.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace quenda_ns {

pid_t fork_with_ttys0(const std::string& slave_path, const std::function<int()>& body) {
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    // The parent may die before prctl takes effect; the changed parent pid shows that.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(kNamespaceSetupFailed);
    if (!enter_ttys0_namespace(slave_path).empty()) _exit(kNamespaceSetupFailed);
    int rc = body();
    std::fflush(nullptr);
    _exit(rc);
}

}  // namespace quenda_ns
