// libquenda.so as a program sees it: the public header and the shared object only.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "c_text.h"
#include "pseudo_terminal.h"
#include "quenda.h"
#include "retry_on_eintr.h"
#include "ttys0_child.h"

namespace {

using quenda_test::c_text;
using quenda_test::PseudoTerminal;

#define SKIP_WITHOUT_NAMESPACE()                           \
    if (!quenda_ns::ttys0_namespace_unavailable().empty()) \
    GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable()

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// Reads one byte from a pipe; false when the writer went away first.
bool await_byte(int fd) {
    char c;
    return quenda::retry_on_eintr([&] { return read(fd, &c, 1); }) == 1;
}

// Each case runs in a child process, because the library's state and its
// signal handling belong to the whole process.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.ok());
        ASSERT_EQ(0, pipe(ready_));
    }
    void TearDown() override {
        for (int fd : ready_)
            if (fd >= 0) close(fd);
    }
    // After the fork: the test keeps only the reading end, so that a child
    // that dies early ends the wait for its byte.
    void keep_reading_end_only() {
        close(ready_[1]);
        ready_[1] = -1;
    }
    PseudoTerminal pty_;
    int ready_[2] = {-1, -1};  // the child tells the test it has reached a point
};

TEST_F(EndToEndTest, InitializePortOnTtyS0TalksToTheLineAndClosesIt) {
    SKIP_WITHOUT_NAMESPACE();
    pid_t child = quenda_ns::fork_with_ttys0(pty_.slave_path(), [] {
        if (InitializePort(c_text("/dev/ttyS0")) != 1) return 10;
        if (Tarv_PrinterState != 1 || Tarv_PortType != 1) return 11;
        char data[] = "\x1B\x40hello";
        if (Tarv_WritePort(data, 7) != 0) return 12;
        if (Tarv_PortStatus() != 9) return 13;
        if (ClosePort() != 1) return 14;
        if (Tarv_PrinterState != 0) return 15;
        return 0;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(std::string("\x1B\x40hello\x05\x00", 9), pty_.read_exactly(9));
    EXPECT_TRUE(pty_.write("\x08"));  // the printer's reply: 9
    int status = quenda_ns::wait_for_child(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);

    // The line keeps what the library set while the test still holds it open.
    termios tio{};
    int fd = open(pty_.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    {
        ASSERT_EQ(0, tcgetattr(fd, &tio));
        close(fd);
        EXPECT_EQ(static_cast<speed_t>(B9600), cfgetospeed(&tio));
        EXPECT_EQ(static_cast<tcflag_t>(CS8), tio.c_cflag & CSIZE);
        EXPECT_EQ(static_cast<tcflag_t>(IXON | IXOFF), tio.c_iflag & (IXON | IXOFF));
    }
}

TEST_F(EndToEndTest, ASecondOpenOfABadNameClosesTheFirstPort) {
    SKIP_WITHOUT_NAMESPACE();
    pty_.close_own_slave();  // so that the child alone can hold the line
    const int ready_fd = ready_[1];
    pid_t child = quenda_ns::fork_with_ttys0(pty_.slave_path(), [ready_fd] {
        if (InitializePort(c_text("/dev/ttyS0")) != 1) return 10;
        if (InitializePort(c_text("/DEV/TTYS0")) != 0) return 11;
        if (Tarv_PrinterState != 0 || Tarv_SerPort != nullptr) return 12;
        if (FormatTX(c_text("text"), 0, 0, 0, 0, 0) != 0) return 16;
        if (ClosePort() != 0) return 13;
        if (write(ready_fd, "d", 1) != 1) return 14;
        for (;;) pause();  // alive, so that only the library can have closed the line
    });
    ASSERT_GT(child, 0);
    keep_reading_end_only();
    const bool checks_passed = await_byte(ready_[0]);
    EXPECT_TRUE(checks_passed && pty_.wait_for_hangup(2000)) << "the first port is still open";
    kill(child, SIGKILL);
    int status = quenda_ns::wait_for_child(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << describe(status);
}

// How many of this process's descriptors are open on the terminal `rdev`.
int descriptors_on(dev_t rdev) {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (dirent* entry = readdir(dir)) {
        struct stat st {};
        if (entry->d_name[0] == '.') continue;
        if (fstat(std::atoi(entry->d_name), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) ++count;
    }
    closedir(dir);
    return count;
}

// Set in the child before the signal; read by its exit handler.
dev_t g_line = 0;
int g_report_fd = -1;
int g_descriptors_before = -1;

void report_descriptors_at_exit() {
    std::string report = std::to_string(g_descriptors_before) + " " + std::to_string(descriptors_on(g_line));
    ssize_t ignored = write(g_report_fd, report.data(), report.size());
    (void)ignored;
}

TEST_F(EndToEndTest, SigintWithTheSerialPortOpenClosesItAndExits99) {
    SKIP_WITHOUT_NAMESPACE();
    struct stat slave {};
    ASSERT_EQ(0, stat(pty_.slave_path().c_str(), &slave));
    int report[2];
    ASSERT_EQ(0, pipe(report));
    const int ready_fd = ready_[1];
    pid_t child = quenda_ns::fork_with_ttys0(pty_.slave_path(), [&] {
        close(report[0]);
        g_line = slave.st_rdev;
        g_report_fd = report[1];
        g_descriptors_before = descriptors_on(g_line);  // what was inherited
        std::atexit(report_descriptors_at_exit);
        if (InitializePort(c_text("/dev/ttyS0")) != 1) return 10;
        if (descriptors_on(g_line) != g_descriptors_before + 1) return 11;
        if (write(ready_fd, "r", 1) != 1) return 12;
        for (;;) pause();
    });
    ASSERT_GT(child, 0);
    close(report[1]);
    keep_reading_end_only();
    ASSERT_TRUE(await_byte(ready_[0]));
    ASSERT_EQ(0, kill(child, SIGINT));
    int status = quenda_ns::wait_for_child(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << describe(status);

    // The exit handlers ran (the exit was a normal one), and by then the
    // library's descriptor on the line was closed.
    std::string seen;
    char buf[64];
    ssize_t n;
    while ((n = read(report[0], buf, sizeof buf)) > 0) seen.append(buf, static_cast<std::size_t>(n));
    close(report[0]);
    int before = -1, after = -1;
    ASSERT_EQ(2, std::sscanf(seen.c_str(), "%d %d", &before, &after)) << "report: '" << seen << "'";
    EXPECT_GE(before, 0);
    EXPECT_EQ(before, after);
}

TEST_F(EndToEndTest, SigintAfterASuccessfulCloseEndsTheProcessByDefault) {
    SKIP_WITHOUT_NAMESPACE();
    const int ready_fd = ready_[1];
    pid_t child = quenda_ns::fork_with_ttys0(pty_.slave_path(), [ready_fd] {
        if (InitializePort(c_text("/dev/ttyS0")) != 1) return 10;
        if (ClosePort() != 1) return 11;
        if (write(ready_fd, "c", 1) != 1) return 12;
        for (;;) pause();
    });
    ASSERT_GT(child, 0);
    keep_reading_end_only();
    ASSERT_TRUE(await_byte(ready_[0]));
    ASSERT_EQ(0, kill(child, SIGINT));
    int status = quenda_ns::wait_for_child(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << describe(status);
}

// ---- The parallel link with the real libieee1284 ------------------------------------

// Takes CAP_SYS_RAWIO away for good: without it neither ioperm/iopl nor
// /dev/port can be used, so libieee1284 cannot reach a raw I/O port.
std::string drop_raw_io() {
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_SYS_RAWIO, 0, 0, 0);  // refused without privilege, which is fine
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return "capget failed";
    const unsigned int bit = 1u << (CAP_SYS_RAWIO % 32);
    auto& set = data[CAP_SYS_RAWIO / 32];
    set.effective &= ~bit;
    set.permitted &= ~bit;
    set.inheritable &= ~bit;
    if (syscall(SYS_capset, &header, data) != 0) return "capset failed";
    // Believe the kernel, not the call.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("CapEff:", 0) == 0) {
            unsigned long long eff = std::stoull(line.substr(7), nullptr, 16);
            return (eff >> CAP_SYS_RAWIO) & 1u ? "CAP_SYS_RAWIO still effective" : "";
        }
    }
    return "no CapEff in /proc/self/status";
}

bool machine_has_parallel_ports() {
    glob_t found{};
    bool any = glob("/dev/parport*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    struct stat st {};
    return any || stat("/proc/sys/dev/parport", &st) == 0;
}

TEST(EndToEndParallel, InitializePortOnAMachineWithoutParallelPortsFails) {
    if (machine_has_parallel_ports())
        GTEST_SKIP() << "this machine has parallel ports, which this test must not touch";
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!drop_raw_io().empty()) _exit(20);
        if (InitializePort(c_text("/dev/parport0")) != 0) _exit(10);
        if (Tarv_PrinterState != 0 || Tarv_PortType != 0) _exit(11);
        struct sigaction on_int {};
        sigaction(SIGINT, nullptr, &on_int);
        if (on_int.sa_handler != SIG_DFL) _exit(12);  // a failed open leaves no handler behind
        if (ClosePort() != 0) _exit(13);
        _exit(0);
    }
    int status = quenda_ns::wait_for_child(child);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 20) << "could not give up raw I/O: not run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
}

}  // namespace
