// The parallel link over the recording fake of libieee1284.
#include <gtest/gtest.h>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using quenda_test::hex;
using Calls = std::vector<std::string>;

// The combination that keeps a wait polling: busy and selected, with no paper error.
constexpr int kBusySelected = S1284_BUSY | S1284_SELECT;
// BUSY is clear here, so a single read of this status ends a wait.
constexpr int kIdle = S1284_NACK | S1284_SELECT | S1284_NFAULT;

// The full log of a successful open, in order. The timeout is set only once the port is claimed,
// and the one read_status at the end is the ready wait finding the printer free at its first look.
const Calls kOpenCalls = {"find_ports", "open(/dev/parport0,0)", "claim(/dev/parport0)",
                          "set_timeout(/dev/parport0)", "read_status"};

// ---- Open ----------------------------------------------------------------------

TEST_F(DriverTest, ParallelOpenFindsOpensClaimsAndBoundsTransfers) {
    EXPECT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    EXPECT_EQ(kOpenCalls, fake::ieee1284().calls);
    EXPECT_EQ(0, Tarv_ParPortIndex);
    // Seconds and microseconds together make up the limit, so both are checked: exactly one
    // second.
    EXPECT_EQ(1, fake::ieee1284().timeout_sec);
    EXPECT_EQ(0, fake::ieee1284().timeout_usec);
    EXPECT_EQ(1, fake::ieee1284().ports_claimed);
}

TEST_F(DriverTest, TheNameIsLookedUpExactly) {
    fake::ieee1284().port_files = {"/dev/parport0", "/dev/parport1"};
    EXPECT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport1")));
    EXPECT_EQ(1, Tarv_ParPortIndex);
    // Entry 0 of the log is find_ports, so the open is entry 1.
    EXPECT_EQ("open(/dev/parport1,0)", fake::ieee1284().calls.at(1));
}

TEST_F(DriverTest, ThePortWithoutADeviceFileIsSkipped) {
    // A null filename has to be passed over before any comparison. The skipped entry still counts,
    // which is why the match has index 1 and not 0.
    fake::ieee1284().port_files = {nullptr, "/dev/parport0"};
    EXPECT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    EXPECT_EQ(1, Tarv_ParPortIndex);
}

TEST_F(DriverTest, TheFirstOfTwoEqualNamesIsTaken) {
    // The search must stop at its first match: index 1, where running on to the end would give 2.
    fake::ieee1284().port_files = {"/dev/parportX", "/dev/parport0", "/dev/parport0"};
    EXPECT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    EXPECT_EQ(1, Tarv_ParPortIndex);
}

// A name to look for and the device files on offer. A nullptr stands for a port without a device
// file, and an empty list for a machine with no ports.
struct UnknownName {
    const char* name;
    std::vector<const char*> ports;
};

class ParallelUnknownNameTest : public DriverTest, public ::testing::WithParamInterface<UnknownName> {};

// Not found: -2, the index stays -1, and the list is given back with no
// pointer to it left in the global.
TEST_P(ParallelUnknownNameTest, GivesMinusTwoAndFreesTheList) {
    fake::ieee1284().port_files = GetParam().ports;
    EXPECT_EQ(-2, Tarv_OpenParPort(c_text(GetParam().name)));
    EXPECT_EQ(-1, Tarv_ParPortIndex);
    // No open appears in the log, so a near match must not be tried either.
    EXPECT_EQ((Calls{"find_ports", "free_ports"}), fake::ieee1284().calls);
    EXPECT_EQ(0, fake::ieee1284().lists_allocated);
    EXPECT_EQ(0, Tarv_ParPorts.portc);
    EXPECT_EQ(nullptr, Tarv_ParPorts.portv);
}

// Between them the names rule out a comparison that ignores case, one that accepts the wanted name
// as the beginning of a port's name, and one that accepts a port's name as the beginning of the
// wanted one. The empty list and the lone null entry must end the search in the same way.
INSTANTIATE_TEST_SUITE_P(Names, ParallelUnknownNameTest,
                         ::testing::Values(UnknownName{"/dev/PARPORT1", {"/dev/parport0", "/dev/parport1"}},
                                           UnknownName{"/dev/parport", {"/dev/parport0"}},
                                           UnknownName{"/dev/parport0", {}},
                                           UnknownName{"/dev/parport0", {nullptr}},
                                           UnknownName{"/dev/parport0x", {"/dev/parport0"}}));

TEST_F(DriverTest, ParallelOpenOfANullNameFindsNothing) {
    // Only the result and the balance of lists are fixed here; whether the ports are enumerated
    // before the null name is turned down is left open.
    EXPECT_EQ(-2, Tarv_OpenParPort(nullptr));
    EXPECT_EQ(0, fake::ieee1284().lists_allocated);
}

// The code the fake find_ports gives, and what Tarv_OpenParPort must make of it.
struct FindCase {
    int find_result;
    int result;
};

class FindPortsFailureTest : public DriverTest, public ::testing::WithParamInterface<FindCase> {};

// A failing find_ports fills nothing in: the library must neither walk what
// the global held before nor free it.
TEST_P(FindPortsFailureTest, WalksAndFreesNoList) {
    fake::ieee1284().find_ports_result = GetParam().find_result;
    fake::ieee1284().find_ports_fills_list = false;
    // The planted entry carries the very name that is asked for, so walking the old list would
    // find it and log an open. It also lives on the stack, so it must not reach free_ports, which
    // would show up in the log as well.
    parport stale{};
    stale.filename = "/dev/parport0";
    parport* stale_v[] = {&stale};
    Tarv_ParPorts.portc = 1;
    Tarv_ParPorts.portv = stale_v;
    EXPECT_EQ(GetParam().result, Tarv_OpenParPort(c_text("/dev/parport0")));
    EXPECT_EQ(Calls{"find_ports"}, fake::ieee1284().calls);
    EXPECT_EQ(0, fake::ieee1284().lists_allocated);
    // The count is cleared even on failure, so later calls do not take the planted entry for a
    // port of their own.
    EXPECT_EQ(0, Tarv_ParPorts.portc);
}

// A find_ports that fails after filling the list in: the list is not the
// library's, and no port of it is opened.
TEST_P(FindPortsFailureTest, OpensNoPortOfAListFilledBeforeTheFailure) {
    fake::ieee1284().find_ports_result = GetParam().find_result;
    fake::ieee1284().find_ports_fills_list = true;
    EXPECT_EQ(GetParam().result, Tarv_OpenParPort(c_text("/dev/parport0")));
    // The fake's list does contain the requested port, so only the failure code can stop the open.
    // The exact log also shows that free_ports is not called on this path.
    EXPECT_EQ(Calls{"find_ports"}, fake::ieee1284().calls);
    EXPECT_EQ(0, fake::ieee1284().ports_open);
}

// Only E1284_NOMEM and E1284_NOTIMPL have results of their own. Everything else that is not
// E1284_OK gives -2, including an unknown negative code and a positive one. The mapping differs
// from that of the open step, where E1284_SYS gives -1.
INSTANTIATE_TEST_SUITE_P(Results, FindPortsFailureTest,
                         ::testing::Values(FindCase{E1284_NOMEM, -1}, FindCase{E1284_NOTIMPL, -3},
                                           FindCase{E1284_SYS, -2}, FindCase{E1284_INIT, -2},
                                           FindCase{E1284_NOTAVAIL, -2}, FindCase{-42, -2}, FindCase{7, -2}));

// Every code from E1284_OK down to E1284_INVALIDPORT, and two outside.
constexpr int kAllCodes[] = {E1284_OK,
                             E1284_NOTIMPL,
                             E1284_NOTAVAIL,
                             E1284_TIMEDOUT,
                             E1284_REJECTED,
                             E1284_NEGFAILED,
                             E1284_NOMEM,
                             E1284_INIT,
                             E1284_SYS,
                             E1284_NOID,
                             E1284_INVALIDPORT,
                             -11,
                             3};

// What Tarv_OpenParPort returns when ieee1284_open gives this code and all later steps succeed. A
// 0 means that the sequence goes on to the claim, which holds for every code not named here, such
// as E1284_TIMEDOUT or 3.
int expected_open_step(int code) {
    if (code == E1284_INVALIDPORT || code == E1284_INIT) return -3;
    if (code == E1284_SYS || code == E1284_NOMEM || code == E1284_NOTAVAIL) return -1;
    return 0;
}

// The same for the claim step, with a shorter list of failures: E1284_INIT and E1284_NOTAVAIL stop
// the open step but not this one.
int expected_claim_step(int code) {
    if (code == E1284_SYS || code == E1284_NOMEM) return -1;
    if (code == E1284_INVALIDPORT) return -3;
    return 0;
}

TEST_F(DriverTest, OpenResultsMapAndAFailureGivesTheListBack) {
    for (int code : kAllCodes) {
        // Each code needs a fresh library and an empty log, because the calls are compared by
        // position and as a whole.
        quenda_test::reset_library();
        fake::ieee1284().open_result = code;
        const int expected = expected_open_step(code);
        EXPECT_EQ(expected, Tarv_OpenParPort(c_text("/dev/parport0"))) << "open gave " << code;
        if (expected == 0) {
            // After find_ports and the open, the claim is the third entry; reaching it proves that
            // the code was let through.
            EXPECT_EQ("claim(/dev/parport0)", fake::ieee1284().calls.at(2)) << code;
        } else {
            // There is no close in this log: the port never opened, so only the list has to be
            // given back.
            EXPECT_EQ((Calls{"find_ports", "open(/dev/parport0,0)", "free_ports"}), fake::ieee1284().calls)
                << code;
            EXPECT_EQ(0, fake::ieee1284().lists_allocated) << code;
            EXPECT_EQ(nullptr, Tarv_ParPorts.portv) << code;
        }
    }
}

TEST_F(DriverTest, ClaimResultsMapAndAFailureClosesThePortAndGivesTheListBack) {
    for (int code : kAllCodes) {
        quenda_test::reset_library();
        fake::ieee1284().claim_result = code;
        const int expected = expected_claim_step(code);
        EXPECT_EQ(expected, Tarv_OpenParPort(c_text("/dev/parport0"))) << "claim gave " << code;
        if (expected == 0) {
            EXPECT_EQ(kOpenCalls, fake::ieee1284().calls) << code;
        } else {
            // The port is closed but not released, as the claim was not obtained. The close comes
            // before free_ports because the port belongs to the list.
            EXPECT_EQ((Calls{"find_ports", "open(/dev/parport0,0)", "claim(/dev/parport0)",
                             "close(/dev/parport0)", "free_ports"}),
                      fake::ieee1284().calls)
                << code;
            EXPECT_EQ(0, fake::ieee1284().ports_open) << code;
            EXPECT_EQ(0, fake::ieee1284().lists_allocated) << code;
            EXPECT_EQ(nullptr, Tarv_ParPorts.portv) << code;
        }
    }
}

// ---- Ready wait and wait for the end of printing ------------------------------------

struct BusyCase {
    // The statuses are handed out in order, one for each read. The number of reads includes the
    // one that ends the wait.
    const char* name;
    std::deque<int> statuses;
    int reads;
};

// Polling goes on only while BUSY and SELECT are set and PERROR is clear; NACK and NFAULT play no
// part. In BusyThenIdle three busy statuses differ only in those two lines, and kIdle ends the
// wait at the fourth read. A deselected printer or a paper error ends it at once, though BUSY is
// still set.
const BusyCase kBusyCases[] = {
    {"NotBusy", {kIdle}, 1},
    {"BusyThenIdle", {kBusySelected, kBusySelected | S1284_NACK, kBusySelected | S1284_NFAULT, kIdle}, 4},
    {"Deselected", {S1284_BUSY}, 1},
    {"PaperError", {kBusySelected | S1284_PERROR}, 1},
    {"NotBusyButSelected", {S1284_SELECT}, 1},
    // An error code read as a status has S1284_PERROR set.
    {"ReadFails", {kBusySelected, E1284_NOTAVAIL}, 2},
    {"InvalidPort", {E1284_INVALIDPORT}, 1},
};

class ParallelBusyTest : public DriverTest, public ::testing::WithParamInterface<BusyCase> {};

// The open gives 0 even when the wait ended on a paper error or a failed read, so a caller learns
// about the printer's state only by asking for the status.
TEST_P(ParallelBusyTest, ReadyWaitPollsWhileBusyAndNeverFailsTheOpen) {
    fake::ieee1284().statuses = GetParam().statuses;
    EXPECT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    EXPECT_EQ(GetParam().reads, fake::ieee1284().status_reads);
}

TEST_P(ParallelBusyTest, WaitForTheEndOfPrintingPollsTheSameWay) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    // The open has already polled once by itself. Its read and its calls are cleared so that only
    // those of Tarv_WaitParPrinting are counted.
    fake::ieee1284().status_reads = 0;
    fake::ieee1284().calls.clear();
    fake::ieee1284().statuses = GetParam().statuses;
    Tarv_WaitParPrinting();
    EXPECT_EQ(GetParam().reads, fake::ieee1284().status_reads);
    EXPECT_EQ(Calls(GetParam().reads, "read_status"), fake::ieee1284().calls);  // nothing is written
}

INSTANTIATE_TEST_SUITE_P(Lines, ParallelBusyTest, ::testing::ValuesIn(kBusyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Write -------------------------------------------------------------------------

TEST_F(DriverTest, ParallelWriteIsOneBlockingCompatibilityTransfer) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    fake::ieee1284().calls.clear();
    // The zero in the middle shows that the count decides how much is sent, and not a terminator.
    char data[] = {0x1D, 0x6B, 0x00, 0x03};
    EXPECT_EQ(0, Tarv_WriteParPort(data, 4));
    EXPECT_EQ(Calls{"compat_write(0)"}, fake::ieee1284().calls);
    EXPECT_EQ(Calls{"1D 6B 00 03"}, hex(fake::ieee1284().written));
}

// The library's result is either a number of bytes or a negative error code, hence the wider type.
struct CompatCase {
    long library_result;
    int result;
};

class CompatWriteTest : public DriverTest, public ::testing::WithParamInterface<CompatCase> {};

TEST_P(CompatWriteTest, ResultMaps) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    fake::ieee1284().write_results = {GetParam().library_result};
    char data[] = "abcdef";
    EXPECT_EQ(GetParam().result, Tarv_WriteParPort(data, 6));
}

// Five codes give -1: E1284_INVALIDPORT, E1284_SYS, E1284_NOMEM, E1284_TIMEDOUT and E1284_NOTIMPL.
// All other results tried give 0, among them unknown negative codes and a count of 3 for the 6
// bytes handed over, so a 0 does not tell the caller that every byte was taken.
INSTANTIATE_TEST_SUITE_P(Results, CompatWriteTest,
                         ::testing::Values(CompatCase{E1284_INVALIDPORT, -1}, CompatCase{E1284_NOID, 0},
                                           CompatCase{E1284_SYS, -1}, CompatCase{E1284_INIT, 0},
                                           CompatCase{E1284_NOMEM, -1}, CompatCase{E1284_NEGFAILED, 0},
                                           CompatCase{E1284_REJECTED, 0}, CompatCase{E1284_TIMEDOUT, -1},
                                           CompatCase{E1284_NOTAVAIL, 0}, CompatCase{E1284_NOTIMPL, -1},
                                           CompatCase{0, 0}, CompatCase{3, 0}, CompatCase{6, 0},
                                           CompatCase{-11, 0}, CompatCase{-1000, 0}));

TEST_F(DriverTest, NegativeParallelWriteCountIsAnErrorAndSendsNothing) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    char data[] = "abc";
    // libieee1284 takes an unsigned length, so a -3 passed on would turn into an enormous one. The
    // count has to be checked before the call.
    EXPECT_EQ(-1, Tarv_WriteParPort(data, -3));
    EXPECT_EQ(0, fake::ieee1284().writes);
}

// The serial layer refuses bytes that are not there; so does this link,
// rather than hand libieee1284 a null buffer to read from.
TEST_F(DriverTest, ParallelWriteOfNoBufferIsAnErrorAndSendsNothing) {
    // Opened through Tarv_OpenPort because the loop also writes through Tarv_WritePort, which has
    // to reach the same refusal by way of the parallel link.
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/parport0")));
    for (int size : {1, 3, 0x7FFFFFFF}) {
        EXPECT_EQ(-1, Tarv_WriteParPort(nullptr, size)) << size;
        EXPECT_EQ(-1, Tarv_WritePort(nullptr, size)) << size;
    }
    EXPECT_EQ(0, fake::ieee1284().writes);
}

// ---- Status ------------------------------------------------------------------------

// The printer's codes for the 32 combinations of the lines, indexed by
// BUSY NACK PERROR SELECT NFAULT read as a five-bit number.
constexpr int kLineCodes[32] = {
    0,  79, 79, 79, 79, 79, 79, 79, 79, 79, 128, 144, 40, 32, 128, 48,  // BUSY clear
    79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 128, 144, 40, 32, 128, 48,  // BUSY set
};

// Turns an index of kLineCodes into the status byte that must decode to it. For example 11 is 8 +
// 2 + 1, so NACK, SELECT and NFAULT are set and the expected code is 144. Adding 16 for BUSY gives
// index 27 and the same code; the two halves of the table differ only in their first entry.
int lines_of(int combination) {
    int status = 0;
    if (combination & 16) status |= S1284_BUSY;
    if (combination & 8) status |= S1284_NACK;
    if (combination & 4) status |= S1284_PERROR;
    if (combination & 2) status |= S1284_SELECT;
    if (combination & 1) status |= S1284_NFAULT;
    return status;
}

TEST_F(DriverTest, EveryCombinationOfTheFiveLinesDecodes) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    // The 32 combinations times the 8 values of the low bits cover every possible status byte.
    for (int combination = 0; combination < 32; ++combination) {
        for (int low_bits = 0; low_bits < 8; ++low_bits) {  // bits 0..2 are never looked at
            fake::ieee1284().statuses = {lines_of(combination) | low_bits};
            EXPECT_EQ(kLineCodes[combination], Tarv_PortParStatus())
                << "lines " << combination << " low bits " << low_bits;
        }
    }
}

TEST_F(DriverTest, StatusReadErrorsGiveMinusTwoAndOtherResultsDecodeTheirLowByte) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    for (int code : kAllCodes) {
        fake::ieee1284().statuses = {code};
        // Only these four codes count as read errors. Other negative codes are decoded as if they
        // were lines: E1284_SYS is -8, whose low byte 0xF8 has all five lines set, which is index
        // 31 and code 48.
        const bool error = code == E1284_INVALIDPORT || code == E1284_TIMEDOUT || code == E1284_NOTAVAIL ||
                           code == E1284_NOTIMPL;
        const int low = code & 0xFF;
        // The reverse of lines_of, from status bits back to the table index.
        const int combination = ((low & S1284_BUSY) ? 16 : 0) | ((low & S1284_NACK) ? 8 : 0) |
                                ((low & S1284_PERROR) ? 4 : 0) | ((low & S1284_SELECT) ? 2 : 0) |
                                ((low & S1284_NFAULT) ? 1 : 0);
        EXPECT_EQ(error ? -2 : kLineCodes[combination], Tarv_PortParStatus()) << "read gave " << code;
    }
    // With 0x100 ignored, NACK and SELECT remain, which is index 10 and code 128.
    fake::ieee1284().statuses = {0x100 | S1284_NACK | S1284_SELECT};  // bits above the low byte
    EXPECT_EQ(128, Tarv_PortParStatus());
}

TEST_F(DriverTest, ParallelStatusWritesNothing) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    fake::ieee1284().calls.clear();
    Tarv_PortParStatus();
    EXPECT_EQ(Calls{"read_status"}, fake::ieee1284().calls);
}

// ---- Close -------------------------------------------------------------------------

TEST_F(DriverTest, ParallelCloseReleasesClosesAndFreesTheList) {
    // The second port is used so that a close working on entry 0 instead of the stored index would
    // show up in the log.
    fake::ieee1284().port_files = {"/dev/parport0", "/dev/parport1"};
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport1")));
    fake::ieee1284().calls.clear();
    EXPECT_EQ(0, Tarv_CloseParPort());
    // The order matters: a claim is released while the port is still open, and the list is freed
    // last because the port being closed is one of its entries.
    EXPECT_EQ((Calls{"release(/dev/parport1)", "close(/dev/parport1)", "free_ports"}),
              fake::ieee1284().calls);
    EXPECT_EQ(0, fake::ieee1284().lists_allocated);
    EXPECT_EQ(nullptr, Tarv_ParPorts.portv);
    EXPECT_EQ(0, Tarv_ParPorts.portc);
    EXPECT_EQ(1, Tarv_ParPortIndex);  // not changed by the close
}

TEST_F(DriverTest, FailedParallelCloseKeepsTheListAndCanBeRetried) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    fake::ieee1284().calls.clear();
    // The port is still in the list after a failed close, so the list must survive: freeing it
    // would leave nothing to retry the close with.
    fake::ieee1284().close_result = E1284_SYS;
    EXPECT_EQ(-1, Tarv_CloseParPort());
    EXPECT_EQ((Calls{"release(/dev/parport0)", "close(/dev/parport0)"}), fake::ieee1284().calls);
    EXPECT_EQ(1, fake::ieee1284().lists_allocated);
    EXPECT_NE(nullptr, Tarv_ParPorts.portv);

    fake::ieee1284().close_result = E1284_OK;
    fake::ieee1284().calls.clear();
    // The second attempt finishes the job, leaving no port open and no list allocated.
    EXPECT_EQ(0, Tarv_CloseParPort());
    EXPECT_EQ(0, fake::ieee1284().lists_allocated);
    EXPECT_EQ(0, fake::ieee1284().ports_open);
}

TEST_F(DriverTest, ASecondParallelCloseTouchesNothing) {
    ASSERT_EQ(0, Tarv_OpenParPort(c_text("/dev/parport0")));
    ASSERT_EQ(0, Tarv_CloseParPort());
    fake::ieee1284().calls.clear();
    // Closing again counts as success, while a write gives -1, a status -2, and the wait returns
    // without a read. The index keeps its old value after a close, so it cannot tell these calls
    // that the port is gone.
    EXPECT_EQ(0, Tarv_CloseParPort());
    EXPECT_EQ(-1, Tarv_WriteParPort(c_text("x"), 1));
    EXPECT_EQ(-2, Tarv_PortParStatus());
    Tarv_WaitParPrinting();
    EXPECT_EQ(Calls{}, fake::ieee1284().calls);
}

}  // namespace
