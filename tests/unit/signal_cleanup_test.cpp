// The SIGINT/SIGTERM clean-up, each case in a death-test child.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "c_text.h"
#include "driver_fixture.h"
#include "held_signals.h"
#include "signal_cleanup.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using Calls = std::vector<std::string>;

// An exit handler in the child prints what the fakes were asked to release
// after the signal, so that the parent sees both the exit status and the
// release calls. Where the calls made after the signal begin, in each fake's log.
std::size_t g_v24_mark = 0;
std::size_t g_ieee_mark = 0;

void print_released() {
    std::string out = "released<";
    const auto& v24 = fake::v24().calls;
    const auto& ieee = fake::ieee1284().calls;
    bool first = true;
    for (std::size_t i = g_v24_mark; i < v24.size(); ++i, first = false) out += (first ? "" : ",") + v24[i];
    for (std::size_t i = g_ieee_mark; i < ieee.size(); ++i, first = false)
        out += (first ? "" : ",") + ieee[i];
    out += ">";
    std::fprintf(stderr, "%s\n", out.c_str());
}

// Remembers where the logs stand and registers the report; call in the child
// just before the signal.
void mark_and_report() {
    g_v24_mark = fake::v24().calls.size();
    g_ieee_mark = fake::ieee1284().calls.size();
    std::atexit(print_released);
}

void interrupt(int sig) {
    mark_and_report();
    std::raise(sig);
}

// The report as a regular expression: every character that has a meaning
// there is escaped.
std::string released_pattern(const Calls& calls) {
    std::string text = "released<";
    for (std::size_t i = 0; i < calls.size(); ++i) text += (i ? "," : "") + calls[i];
    text += ">";
    std::string pattern;
    for (char c : text) {
        if (std::string("()[]{}.*+?^$|\\").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Leaves every byte of the stack below the caller's frame set, so that a set
// used without being emptied first holds every signal.
[[gnu::noinline]] void leave_the_stack_dirty() {
    volatile unsigned char dirt[32768];
    for (auto& byte : dirt) byte = 0xFF;
}

// The signal mask while a SignalsHeldBack lives, from a frame where the
// dirt lay.
[[gnu::noinline]] sigset_t mask_while_held_back() {
    quenda::SignalsHeldBack held;
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    return now;
}

TEST(SignalsHeldBack, HoldsBackSigintAndSigtermAndNothingElseAndThenRestoresTheMask) {
    sigset_t before;
    ASSERT_EQ(0, sigprocmask(SIG_SETMASK, nullptr, &before));
    leave_the_stack_dirty();
    const sigset_t during = mask_while_held_back();
    sigset_t after;
    ASSERT_EQ(0, sigprocmask(SIG_SETMASK, nullptr, &after));
    for (int sig = 1; sig < SIGRTMIN; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;  // never blocked
        SCOPED_TRACE(sig);
        const bool held = sig == SIGINT || sig == SIGTERM;
        EXPECT_EQ(held || sigismember(&before, sig) == 1, sigismember(&during, sig) == 1);
        EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig));
    }
}

using SignalCleanupDeathTest = DriverTest;

TEST_F(SignalCleanupDeathTest, SigintWithSerialPortOpenClosesItWithoutFlushingAndExits99) {
    auto child = [&] {
        ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
        interrupt(SIGINT);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern({"v24ClosePort"}));
}

TEST_F(SignalCleanupDeathTest, SigtermWithParallelPortOpenReleasesClosesAndFrees) {
    auto child = [&] {
        ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/parport0")));
        interrupt(SIGTERM);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99),
                released_pattern({"release(/dev/parport0)", "close(/dev/parport0)", "free_ports"}));
}

TEST_F(SignalCleanupDeathTest, SignalAfterAFailedCloseStillReleasesThePort) {
    auto child = [&] {
        ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/parport0")));
        fake::ieee1284().close_result = E1284_SYS;
        ASSERT_EQ(-1, Tarv_ClosePort());
        // The claim was given back by the close; the port and the list are still held.
        interrupt(SIGINT);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99),
                released_pattern({"close(/dev/parport0)", "free_ports"}));
}

TEST_F(SignalCleanupDeathTest, SignalAfterAFailedSerialFlushClosesThePort) {
    auto child = [&] {
        ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
        fake::v24().flush_tx_result = -1;
        ASSERT_EQ(-1, Tarv_ClosePort());
        interrupt(SIGTERM);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern({"v24ClosePort"}));
}

TEST_F(SignalCleanupDeathTest, SignalWhileStuckInTheWaitForTheEndOfPrintingEndsIt) {
    auto child = [&] {
        ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
        // DSR stays low; the fourth reading raises the signal.
        fake::v24().dsr = {{0, V24_DSR_LOW}, {0, V24_DSR_LOW}, {0, V24_DSR_LOW}, {0, V24_DSR_LOW}};
        int readings = 0;
        fake::v24().on_call = [&readings](const std::string& call) {
            if (call == "v24GetDSR" && ++readings == 4) interrupt(SIGINT);
        };
        Tarv_WaitPrinting(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern({"v24ClosePort"}));
}

TEST_F(SignalCleanupDeathTest, HandlerWithNoPortKindReleasesNothing) {
    auto child = [&] {
        quenda::installSignalhandler();
        Tarv_PortType = -1;
        interrupt(SIGTERM);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern({}));
}

TEST_F(SignalCleanupDeathTest, ExitHandlersAndBufferedOutputRunAtTheExit) {
    auto child = [&] {
        ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
        std::setvbuf(stderr, nullptr, _IOFBF, 256);
        std::fputs("still buffered", stderr);  // no newline, no flush
        std::raise(SIGINT);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), "still buffered");
}

TEST_F(SignalCleanupDeathTest, SigintAfterASuccessfulCloseUsesTheDefaultDisposition) {
    auto child = [&] {
        ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
        ASSERT_EQ(0, Tarv_ClosePort());
        std::raise(SIGINT);
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGINT), "");
}

TEST_F(SignalCleanupDeathTest, SigtermAfterAFailedOpenUsesTheDefaultDisposition) {
    auto child = [&] {
        ASSERT_EQ(-2, Tarv_OpenPort(c_text("/dev/parport7")));
        std::raise(SIGTERM);
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGTERM), "");
}

// ---- A signal in the middle of an open ---------------------------------------------

struct Stage {
    const char* name;
    const char* device;
    const char* raise_in;  // the logged call during which the signal comes
    Calls released;
};

class SignalDuringOpenDeathTest : public DriverTest, public ::testing::WithParamInterface<Stage> {};

// The handler gives back exactly what was obtained before the call that the
// signal interrupted; that call's own result never arrives.
TEST_P(SignalDuringOpenDeathTest, ReleasesExactlyWhatWasObtained) {
    const Stage& s = GetParam();
    auto child = [&] {
        auto raise_there = [&s](const std::string& call) {
            if (call == s.raise_in) interrupt(SIGTERM);
        };
        fake::v24().on_call = raise_there;
        fake::ieee1284().on_call = raise_there;
        fake::ieee1284().statuses = {S1284_BUSY | S1284_SELECT};
        Tarv_OpenPort(c_text(s.device));
        std::fprintf(stderr, "the signal never came\n");
        std::exit(1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern(s.released));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SignalDuringOpenDeathTest,
    ::testing::Values(
        Stage{"FindPorts", "/dev/parport0", "find_ports", {}},
        Stage{"ParallelOpen", "/dev/parport0", "open(/dev/parport0,0)", {"free_ports"}},
        Stage{"Claim", "/dev/parport0", "claim(/dev/parport0)", {"close(/dev/parport0)", "free_ports"}},
        Stage{"SetTimeout",
              "/dev/parport0",
              "set_timeout(/dev/parport0)",
              {"release(/dev/parport0)", "close(/dev/parport0)", "free_ports"}},
        Stage{"ReadyWait",
              "/dev/parport0",
              "read_status",
              {"release(/dev/parport0)", "close(/dev/parport0)", "free_ports"}},
        Stage{"SerialOpen", "/dev/ttyS0", "v24OpenPort", {}},
        Stage{"SetParameters", "/dev/ttyS0", "v24SetParameters", {"v24ClosePort"}},
        Stage{"SetTimeouts", "/dev/ttyS0", "v24SetTimeouts", {"v24ClosePort"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A signal while a failed open gives back what it had must not release it twice.
TEST_F(SignalCleanupDeathTest, SignalWhileAFailedSerialOpenClosesItsHandleClosesItOnce) {
    auto child = [&] {
        fake::v24().set_parameters_result = -1;
        fake::v24().on_call = [](const std::string& call) {
            if (call == "v24ClosePort" && g_v24_mark == 0) interrupt(SIGINT);
        };
        Tarv_OpenPort(c_text("/dev/ttyS0"));
        std::exit(1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern({}));
}

TEST_F(SignalCleanupDeathTest, SignalWhileAFailedClaimClosesThePortClosesItOnce) {
    auto child = [&] {
        fake::ieee1284().claim_result = E1284_SYS;
        fake::ieee1284().on_call = [](const std::string& call) {
            if (call == "close(/dev/parport0)" && g_ieee_mark == 0) interrupt(SIGINT);
        };
        Tarv_OpenPort(c_text("/dev/parport0"));
        std::exit(1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern({"free_ports"}));
}

// ---- What a program does around the clean-up ---------------------------------------

struct HeldLink {
    const char* name;
    const char* device;
    Calls released;
};

class CleanupOnEachLinkDeathTest : public DriverTest, public ::testing::WithParamInterface<HeldLink> {};

// The exit handler of a program that closes the port at exit, as many do.
void close_at_exit() {
    const int closed = ClosePort();
    const bool handles_cleared = Tarv_SerPort == nullptr && Tarv_ParPorts.portv == nullptr;
    std::fprintf(stderr, "at exit: ClosePort %d, state %d, handles %s\n", closed, Tarv_PrinterState,
                 handles_cleared ? "cleared" : "kept");
}

// The clean-up marks all it gave back as given back: the exit handler finds
// no port open and releases nothing a second time.
TEST_P(CleanupOnEachLinkDeathTest, AnExitHandlerThatClosesThePortFindsNothingLeftToClose) {
    auto child = [&] {
        ASSERT_EQ(1, InitializePort(c_text(GetParam().device)));
        mark_and_report();
        std::atexit(close_at_exit);  // runs before the report
        std::raise(SIGINT);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99),
                "at exit: ClosePort 0, state 0, handles cleared\n" + released_pattern(GetParam().released));
}

// SIGINT and SIGTERM both pending: the second waits while the first one's
// handler runs, so the port is released once and the process exits once.
TEST_P(CleanupOnEachLinkDeathTest, BackToBackSignalsReleaseThePortOnce) {
    auto child = [&] {
        ASSERT_EQ(1, InitializePort(c_text(GetParam().device)));
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGINT);
        sigaddset(&both, SIGTERM);
        sigprocmask(SIG_BLOCK, &both, nullptr);
        mark_and_report();
        kill(getpid(), SIGINT);
        kill(getpid(), SIGTERM);
        sigprocmask(SIG_UNBLOCK, &both, nullptr);
        std::fprintf(stderr, "the signals never came\n");
        std::exit(1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99), released_pattern(GetParam().released));
}

void signal_again_at_exit() {
    std::raise(SIGTERM);
    std::fprintf(stderr, "the clean-up went on\n");
}

// A signal that comes while the clean-up runs (here from an exit handler)
// waits: it neither enters the handler a second time nor cuts the exit short.
TEST_P(CleanupOnEachLinkDeathTest, ASignalDuringTheCleanUpWaitsForItsEnd) {
    auto child = [&] {
        ASSERT_EQ(1, InitializePort(c_text(GetParam().device)));
        mark_and_report();
        std::atexit(signal_again_at_exit);
        std::raise(SIGINT);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(99),
                "the clean-up went on\n" + released_pattern(GetParam().released));
}

INSTANTIATE_TEST_SUITE_P(BothLinks, CleanupOnEachLinkDeathTest,
                         ::testing::Values(HeldLink{"Serial", "/dev/ttyS0", {"v24ClosePort"}},
                                           HeldLink{"Parallel",
                                                    "/dev/parport0",
                                                    {"release(/dev/parport0)", "close(/dev/parport0)",
                                                     "free_ports"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
