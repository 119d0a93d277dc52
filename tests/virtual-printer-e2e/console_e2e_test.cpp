// The console test-quenda on the virtual printer, driven as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "ttys0_namespace.h"

namespace {

constexpr const char* kOpenPort = "1\n/dev/ttyS0\n";

struct ConsoleCase {
    const char* name;
    // Passed as one argument, so a case can set a single option.
    const char* state;  // the printer's state from the start
    // Must end in a newline, or the 99 added after it would join the last answer.
    std::string input;  // after the port is opened; 99 is added
    const char* shown;  // what the console prints for it
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleOnVirtualPrinter : public ::testing::TestWithParam<ConsoleCase> {};

// Runs the console as a child of the virtual printer, with the whole dialogue ready on standard
// input. The expected text is searched for anywhere in the output, since other console output may
// surround it.
TEST_P(ConsoleOnVirtualPrinter, ShowsWhatThePrinterStateMeans) {
    if (!quenda_ns::ttys0_namespace_unavailable().empty())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    const ConsoleCase& c = GetParam();
    // A new directory for each case keeps the control socket and the output of one run away from
    // the next.
    quenda_test::ScratchDirectory dir;
    auto outcome = quenda_test::run({QUENDA_E2E_VIRTUAL_PRINTER, "run", c.state, "--control",
                                     dir / "control.sock", "--out", dir / "out", "--", QUENDA_E2E_CONSOLE},
                                    kOpenPort + c.input + "99\n");
    // Stops here on a failed run, whose output would say nothing about the state.
    ASSERT_EQ(0, outcome.exit_status) << outcome.err;
    EXPECT_NE(std::string::npos, outcome.out.find(c.shown)) << outcome.out;
}

// The drawer and paper cases come in pairs that differ only in the printer's state, so a fixed
// answer from the console would fail one of each pair.
INSTANTIATE_TEST_SUITE_P(
    Options, ConsoleOnVirtualPrinter,
    ::testing::Values(
        ConsoleCase{"DrawerOpen", "--drawer=open", "15\n",
                    "** STATUS = Command successfull OR Drawer opened OR Paper is not in presenter."},
        ConsoleCase{"DrawerClosed", "--drawer=closed", "15\n",
                    "** STATUS = Drawer closed OR Paper is in presenter."},
        ConsoleCase{"PaperOut", "--paper=out", "7\n", "Status is: 32"},
        ConsoleCase{"PaperOk", "--paper=ok", "7\n", "Status is: 24"},
        ConsoleCase{"NoDocument", "--document=absent", "6\nSTAMP\n100\n",
                    "** STATUS = Communication error OR authentication time-out."}),
    [](const auto& info) { return std::string(info.param.name); });

// The wait typed in is 1000 against 100 in the NoDocument case, leaving time for the document to
// turn up.
TEST(ConsoleOnVirtualPrinter, ADocumentInsertedAfterThreePollsGetsTheAuthentication) {
    if (!quenda_ns::ttys0_namespace_unavailable().empty())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    quenda_test::ScratchDirectory dir;
    // The std::string is needed because two character pointers cannot be added.
    auto outcome = quenda_test::run({QUENDA_E2E_VIRTUAL_PRINTER, "run", "--document=after:3", "--control",
                                     dir / "control.sock", "--out", dir / "out", "--", QUENDA_E2E_CONSOLE},
                                    std::string(kOpenPort) + "6\nSTAMP-0042\n1000\n99\n");
    ASSERT_EQ(0, outcome.exit_status) << outcome.err;
    EXPECT_NE(
        std::string::npos,
        outcome.out.find("** STATUS = Command successfull OR Drawer opened OR Paper is not in presenter."))
        << outcome.out;
    // Printed on the document, drawn as its own page.
    ASSERT_EQ(576 + 2 * 8, quenda_test::png_size(dir / "out/document-001.png").width);
    const std::string transcript = quenda_test::read_file(dir / "out/transcript.txt");
    EXPECT_NE(std::string::npos, transcript.find("STAMP-0042")) << transcript;
}

}  // namespace
