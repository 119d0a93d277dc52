// The namespace fixture itself: inside it "/dev/ttyS0" is the pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pseudo_terminal.h"
#include "ttys0_child.h"

namespace {

using quenda_test::PseudoTerminal;

TEST(Ttys0Namespace, OpeningTtyS0ReachesThePseudoTerminal) {
    if (!quenda_ns::ttys0_namespace_unavailable().empty())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    // The child's exit code tells the steps apart: 0 all written, 1 the open failed, 2 the write
    // failed or was short.
    pid_t child = quenda_ns::fork_with_ttys0(pty.slave_path(), [] {
        int fd = open("/dev/ttyS0", O_RDWR | O_NOCTTY);
        if (fd < 0) return 1;
        bool ok = write(fd, "ping", 4) == 4;
        close(fd);
        return ok ? 0 : 2;
    });
    ASSERT_GT(child, 0);
    // The child opened only the name /dev/ttyS0; that its bytes come out of this test's own master
    // shows where the name led.
    EXPECT_EQ("ping", pty.read_exactly(4));
    int status = quenda_ns::wait_for_child(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
