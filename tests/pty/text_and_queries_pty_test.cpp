// libquenda.so over a real pseudo-terminal seen as "/dev/ttyS0": the test
// plays the printer on the master side.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "byte_strings.h"
#include "c_text.h"
#include "pseudo_terminal.h"
#include "quenda.h"
#include "retry_on_eintr.h"
#include "ttys0_child.h"

namespace {

using quenda_test::c_text;
using quenda_test::hex;
using quenda_test::PseudoTerminal;

// Child exit codes: kOperationBase + the operation's result, or a code of
// its own when the port could not be opened or closed.
constexpr int kOpenFailed = 20;
constexpr int kCloseFailed = 21;
constexpr int kReplyNotWritten = 22;
constexpr int kOperationBase = 30;

class OverPseudoTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& why_not = quenda_ns::ttys0_namespace_unavailable();
        if (!why_not.empty()) GTEST_SKIP() << "no private mount namespace here: " << why_not;
        ASSERT_TRUE(pty_.ok());
        ASSERT_EQ(0, pipe(done_reading_));
    }

    void TearDown() override {
        for (int fd : done_reading_) {
            if (fd >= 0) close(fd);
        }
    }

    // Runs `operation` in a child that has "/dev/ttyS0" open. The child
    // closes the port only after the test has read what it wrote, since
    // closing flushes the output queue. It drops its copy of the pipe's
    // write end, so that a test process that dies early ends its wait.
    pid_t run(int (*operation)(PseudoTerminal&)) {
        PseudoTerminal& pty = pty_;
        const int done_reading = done_reading_[0];
        const int let_go = done_reading_[1];
        return quenda_ns::fork_with_ttys0(pty_.slave_path(), [&pty, done_reading, let_go, operation] {
            close(let_go);
            if (InitializePort(c_text("/dev/ttyS0")) != 1) return kOpenFailed;
            const int result = operation(pty);
            char go = 0;
            quenda::retry_on_eintr([&] { return read(done_reading, &go, 1); });
            if (ClosePort() != 1) return kCloseFailed;
            return kOperationBase + result;
        });
    }

    // Lets the child close the port, and gives its exit code.
    int finish(pid_t child) {
        const char go = 1;
        EXPECT_EQ(1, write(done_reading_[1], &go, 1));
        const int status = quenda_ns::wait_for_child(child);
        EXPECT_TRUE(WIFEXITED(status));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    PseudoTerminal pty_;
    int done_reading_[2] = {-1, -1};
};

TEST_F(OverPseudoTerminal, DrawerReplyToTheRequestReadsDrawerOpen) {
    const pid_t child = run([](PseudoTerminal& pty) {
        // A byte already waiting before the request is not the reply: it is
        // discarded.
        if (!pty.write(std::string(1, '\x02'))) return kReplyNotWritten - kOperationBase;
        return ReadDrawerStatus();
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ("1B 62 01 05 00", hex(pty_.read_exactly(5)));
    ASSERT_TRUE(pty_.write(std::string(1, '\x01')));  // bit 0: drawer open
    EXPECT_EQ("1B 62 00", hex(pty_.read_exactly(3)));
    EXPECT_EQ(kOperationBase + 1, finish(child));
}

TEST_F(OverPseudoTerminal, FormatTxPutsHiInNormalLettersOnTheLineUnchanged) {
    const pid_t child = run([](PseudoTerminal&) { return FormatTX(c_text("Hi\n"), 1, 0, 0, 0, 0); });
    ASSERT_GT(child, 0);
    // The line feed arrives as it was sent: the port does no output processing.
    EXPECT_EQ("1B 57 00 12 1B 35 1B 2D 00 1B 57 00 1B 46 48 69 0A 1B 57 00 12 1B 35 1B 2D 00 1B 57 00 1B 46",
              hex(pty_.read_exactly(31)));
    EXPECT_EQ(kOperationBase + 1, finish(child));
    EXPECT_EQ("", hex(pty_.read_until_quiet(100, 1000)));
}

}  // namespace
