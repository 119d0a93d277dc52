// How the library's operations use a real line: write(2) and tcdrain(3) counted on a pseudo-terminal.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "byte_strings.h"
#include "c_text.h"
#include "line_counter.h"
#include "pseudo_terminal.h"
#include "quenda.h"
#include "status_responder.h"
#include "ttys0_namespace.h"

namespace {

using quenda_test::c_text;
using quenda_test::hex;
using quenda_test::LineUse;
using quenda_test::PseudoTerminal;
using Sizes = std::vector<std::size_t>;

// What the child saw: the operation's result, its line use, and that of the
// close that followed.
struct Counted {
    int result = -1000;
    bool closed = false;
    LineUse during, at_close;
};

class LineUseOverPseudoTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& why_not = quenda_ns::ttys0_namespace_unavailable();
        if (!why_not.empty()) GTEST_SKIP() << "no private mount namespace here: " << why_not;
        ASSERT_TRUE(pty_.ok());
    }

    // Opens "/dev/ttyS0" in a child and counts the line use of `operation`
    // and of the close right after it.
    Counted run(const std::function<int()>& operation) {
        std::string report, why;
        const bool ran = quenda_test::run_reporting_child(
            pty_.slave_path(),
            [&operation](std::ostream& out) {
                if (InitializePort(c_text("/dev/ttyS0")) != 1) return 1;
                if (!quenda_test::count_line_use("/dev/ttyS0")) return 2;
                const int result = operation();
                const LineUse during = quenda_test::line_use();
                quenda_test::count_line_use("/dev/ttyS0");
                const int closed = ClosePort();
                out << result << ' ' << closed;
                quenda_test::put_line_use(out, during);
                quenda_test::put_line_use(out, quenda_test::line_use());
                return 0;
            },
            report, why);
        EXPECT_TRUE(ran) << why;
        Counted c;
        std::istringstream in(report);
        int closed = 0;
        if (in >> c.result >> closed) c.closed = closed == 1;
        EXPECT_TRUE(get_line_use(in, c.during) && get_line_use(in, c.at_close)) << report;
        return c;
    }

    PseudoTerminal pty_;
};

TEST_F(LineUseOverPseudoTerminal, FormatTxMakesItsThirteenWritesAndOneDrain) {
    const Counted c = run([] { return FormatTX(c_text("Hi\n"), 1, 0, 0, 0, 0); });
    EXPECT_EQ(1, c.result);
    // Every piece is its own write, as before; the one wait comes after the last.
    EXPECT_EQ((Sizes{3, 1, 2, 3, 3, 2, 3, 3, 1, 2, 3, 3, 2}), c.during.writes);
    EXPECT_EQ(Sizes{31}, c.during.bursts);
    EXPECT_EQ("1B 57 00 12 1B 35 1B 2D 00 1B 57 00 1B 46 48 69 0A 1B 57 00 12 1B 35 1B 2D 00 1B 57 00 1B 46",
              hex(pty_.read_exactly(31)));
}

TEST_F(LineUseOverPseudoTerminal, AQueryDrainsItsModeCommandBeforeTheStatusRequest) {
    // The printer answers the request: bit 0, drawer open.
    quenda_test::StatusResponder printer(pty_, {{'\x01', 0}});
    const Counted c = run([] { return ReadDrawerStatus(); });
    EXPECT_EQ(1, c.result);
    EXPECT_EQ((Sizes{3, 2, 3}), c.during.writes);
    // 1B 62 01 alone, then the request and 1B 62 00 at the end of the call.
    EXPECT_EQ((Sizes{3, 5}), c.during.bursts);
    EXPECT_EQ("1B 62 01 05 00", hex(printer.received()));
    EXPECT_EQ("1B 62 00", hex(pty_.read_exactly(3)));
}

TEST_F(LineUseOverPseudoTerminal, CloseRightAfterAnOperationDrainsOnceAndLosesNothing) {
    // Far more than one line: the close follows at once, nobody has read yet.
    std::string text;
    for (int i = 0; i < 64; ++i) text += "Item " + std::to_string(i) + " ........................ 1,00\n";
    const Counted c = run([&text] { return TarvosaTX(const_cast<char*>(text.c_str())); });
    EXPECT_EQ(1, c.result);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(Sizes{}, c.at_close.writes);
    EXPECT_EQ(Sizes{0}, c.at_close.bursts);  // nothing left undrained, and drained once more
    EXPECT_EQ(text, pty_.read_exactly(text.size()));
}

}  // namespace
