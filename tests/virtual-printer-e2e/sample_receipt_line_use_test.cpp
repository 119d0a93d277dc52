// How the sample receipt uses the serial line, counted by a preloaded shim on the virtual printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_support.h"
#include "ttys0_namespace.h"

namespace {

struct LineUse {
    long calls = -1, writes = -1, drains = -1;
};

LineUse parse(const std::string& err) {
    LineUse use;
    const std::size_t at = err.rfind("line use: ");
    if (at != std::string::npos)
        std::sscanf(err.c_str() + at, "line use: calls %ld writes %ld drains %ld", &use.calls, &use.writes,
                    &use.drains);
    return use;
}

TEST(SampleReceiptLineUse, DrainsNoMoreThanItsLibraryCallsAndTheClose) {
    const std::string& why_not = quenda_ns::ttys0_namespace_unavailable();
    if (!why_not.empty()) GTEST_SKIP() << "no private mount namespace here: " << why_not;
    quenda_test::ScratchDirectory dir;
    // The shim comes first; a sanitized receipt is told not to mind.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string("ASAN_OPTIONS=verify_asan_link_order=0") +
                                     (asan != nullptr ? std::string(":") + asan : "");
    auto outcome = quenda_test::run({QUENDA_E2E_VIRTUAL_PRINTER, "run", "--document=present", "--out",
                                     dir / "out", "--", "env", "LD_PRELOAD=" QUENDA_E2E_LINE_USE_SHIM,
                                     asan_options, QUENDA_E2E_RECEIPT, "/dev/ttyS0"});
    ASSERT_EQ(0, outcome.exit_status) << outcome.err;
    const LineUse use = parse(outcome.err);
    ASSERT_GT(use.calls, 0) << outcome.err;
    // One write per piece, as always: far more writes than calls.
    EXPECT_GT(use.writes, 5 * use.calls);
    // Each call drains at most once, but for the two queries, whose mode
    // command is drained before their status request; the close drains once
    // more before it flushes. The receipt's own calls make up for the two.
    EXPECT_LE(use.drains, use.calls + 1) << outcome.err;
}

}  // namespace
