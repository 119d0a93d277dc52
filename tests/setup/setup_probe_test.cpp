// quenda-setup probe through the library, on the virtual printer's
// /dev/ttyS0 (a pseudo-terminal in a private mount namespace).
#include <gtest/gtest.h>

#include <string>

#include "programs.h"
#include "ttys0_namespace.h"

namespace {

// What follows "--" is the command that the virtual printer runs beside itself. The scratch
// directory may go when this returns, because run() has by then waited for the whole program to
// end.
quenda_test::Outcome probe_on_printer(const std::string& port, const std::string& state) {
    quenda_test::ScratchDirectory out;
    return quenda_test::run({QUENDA_TEST_VIRTUAL_PRINTER, "run", state, "--out", out / "pages", "--control",
                             out / "control.sock", "--", QUENDA_TEST_SETUP, "probe", port});
}

TEST(SetupProbe, AsksThePortAtEveryRateAndReportsEachAnswer) {
    // GTEST_SKIP returns from the function it stands in, so this check is repeated in each test
    // body and not moved into the helper.
    if (!quenda_ns::ttys0_namespace_unavailable().empty())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    const quenda_test::Outcome outcome = probe_on_printer("/dev/ttyS0", "--paper=out");
    ASSERT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    std::string expected;
    // Eight lines in rising order of rate. A pseudo-terminal passes bytes on whatever speed is
    // set, so the same answer is expected at each rate.
    for (const char* rate : {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
        expected += std::string("/dev/ttyS0 at ") + rate + " bit/s: answered, paper out (32)\n";
    EXPECT_EQ(outcome.out, expected);
}

TEST(SetupProbe, RefusesAnAdaptersOwnNameAndSaysWhenThePortCannotOpen) {
    if (!quenda_ns::ttys0_namespace_unavailable().empty())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    const quenda_test::Outcome adapter = probe_on_printer("/dev/ttyUSB0", "--paper=ok");
    EXPECT_EQ(adapter.exit_status, 2);
    EXPECT_NE(adapter.err.find("udev-rule ttyUSB0 --install"), std::string::npos) << adapter.err;
    EXPECT_EQ(adapter.out, "");
    // This name starts with ttyS, so it gets past the refusal above and fails only when the port
    // is opened.
    const quenda_test::Outcome missing = probe_on_printer("/dev/ttyS-missing", "--paper=ok");
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_NE(missing.err.find("cannot open /dev/ttyS-missing"), std::string::npos) << missing.err;
}

}  // namespace
