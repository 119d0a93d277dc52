/*
 * Gives a process its own mount table in which /dev/ttyS0 is another device, bound over the node
 * that is there. enter_ttys0_namespace() changes the calling process for good, so it belongs in a
 * forked child; ttys0_namespace_unavailable() tries it in such a child, gets the reason for a
 * failure back through a pipe and keeps the answer for later calls. Failures travel as text, and
 * an empty string means success.
 */
#include "ttys0_namespace.h"
#include "retry_on_eintr.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quenda_ns {
namespace {

constexpr const char* kTarget = "/dev/ttyS0";

// The kernel takes an id map in a single write, so a short write counts as a failure and is not
// continued.
bool write_file(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// Reads errno, so it has to be called before anything else can change it.
std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string enter_ttys0_namespace(const std::string& slave_path) {
    struct stat st {};
    if (stat(kTarget, &st) != 0) return failed("no /dev/ttyS0 to bind over");
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) return failed("unshare(CLONE_NEWNS)");
    } else {
        // Read before unshare(), because in a new user namespace the ids show as the overflow id
        // until they are mapped. For user 1000 the map is "1000 1000 1": the same id inside and
        // outside, for a range of one.
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("unshare(CLONE_NEWUSER|CLONE_NEWNS)");
        // An unprivileged process may write gid_map only after setgroups is denied. The result is
        // not looked at, as the gid_map write below fails if this was needed and did not work.
        write_file("/proc/self/setgroups", "deny");
        if (!write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n"))
            return failed("uid_map");
        if (!write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
            return failed("gid_map");
    }
    // Keep the bind from propagating back to the machine's mount table.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("making / private");
    if (mount(slave_path.c_str(), kTarget, nullptr, MS_BIND, nullptr) != 0)
        return failed("bind over /dev/ttyS0");
    // Make sure the bind took: the node at /dev/ttyS0 is now the slave.
    struct stat slave {
    }, bound{};
    if (stat(slave_path.c_str(), &slave) != 0 || stat(kTarget, &bound) != 0 || slave.st_rdev != bound.st_rdev)
        return "the bind over /dev/ttyS0 did not take";
    return {};
}

const std::string& ttys0_namespace_unavailable() {
    static const std::string reason = [] {
        int fds[2];
        if (pipe(fds) != 0) return failed("pipe");
        pid_t pid = fork();
        if (pid < 0) return failed("fork");
        if (pid == 0) {
            close(fds[0]);
            // /dev/null stands in for a slave here: only the mechanics are probed.
            std::string why = enter_ttys0_namespace("/dev/null");
            ssize_t ignored = ::write(fds[1], why.data(), why.size());
            (void)ignored;
            _exit(0);
        }
        // The parent's copy of the write end has to go, or the read loop would never see end of
        // file.
        close(fds[1]);
        std::string why;
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) why.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        wait_for_child(pid);
        return why;
    }();
    return reason;
}

int wait_for_child(pid_t pid) {
    int status = 0;
    return quenda::retry_on_eintr([&] { return waitpid(pid, &status, 0); }) < 0 ? -1 : status;
}

}  // namespace quenda_ns
