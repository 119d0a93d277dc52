// A USB-serial adapter reaches the library through a udev symlink whose name
// begins with "/dev/ttyS" (the prefix that picks the serial link), pointing at
// the adapter's own node. Here a pseudo-terminal plays the adapter: in a
// private mount namespace a /dev of the test's own holds "ttyUSB0", bound to
// the pseudo-terminal's slave, and the symlink "ttyS-quenda" to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "byte_strings.h"
#include "pseudo_terminal.h"
#include "quenda.h"
#include "status_responder.h"
#include "ttys0_child.h"

namespace {

constexpr const char* kAdapterNode = "/dev/ttyUSB0";
constexpr const char* kSymlink = "/dev/ttyS-quenda";

// In the namespace: a fresh /dev with the adapter's node and udev's symlink.
bool make_adapter_symlink(const std::string& slave_path) {
    const int slave = open(slave_path.c_str(), O_PATH | O_CLOEXEC);
    if (slave < 0) return false;
    // The slave is reached through its descriptor once /dev is covered.
    const std::string source = "/proc/self/fd/" + std::to_string(slave);
    bool made = mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=755") == 0;
    if (made) {
        const int node = open(kAdapterNode, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        made = node >= 0 && close(node) == 0 &&
               mount(source.c_str(), kAdapterNode, nullptr, MS_BIND, nullptr) == 0 &&
               symlink("ttyUSB0", kSymlink) == 0;
    }
    close(slave);
    return made;
}

TEST(UsbSerialAdapter, AUdevSymlinkBeginningWithTtySOpensPrintsReadsTheStatusAndCloses) {
    if (!quenda_ns::ttys0_namespace_unavailable().empty())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    quenda_test::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    quenda_test::StatusResponder printer(pty, {{'\x08', 0}});  // the reply to the status request: 9
    const std::string slave_path = pty.slave_path();
    pid_t child = quenda_ns::fork_with_ttys0(slave_path, [&slave_path] {
        if (!make_adapter_symlink(slave_path)) return 20;
        char port[] = "/dev/ttyS-quenda";
        char text[] = "through the adapter\n";
        if (InitializePort(port) != 1) return 10;
        if (FormatTX(text, 1, 0, 0, 0, 0) != 1) return 11;
        if (Read_Status() != 9) return 12;
        if (ClosePort() != 1) return 13;
        return 0;
    });
    ASSERT_GT(child, 0);
    std::string sent = printer.received();  // up to the status request
    sent += pty.read_until_quiet();
    int status = quenda_ns::wait_for_child(child);
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the child stopped at step " << WEXITSTATUS(status);
    EXPECT_NE(std::string::npos, sent.find("through the adapter\n")) << quenda_test::hex(sent);
    EXPECT_EQ(std::string("\x05\x00", 2), sent.substr(sent.size() >= 2 ? sent.size() - 2 : 0)) << sent;
}

}  // namespace
