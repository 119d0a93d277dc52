// The serial link over the recording fake of the serial layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using quenda_test::hex;
using Calls = std::vector<std::string>;

// ---- Baud rates -------------------------------------------------------------

struct BaudCase {
    unsigned int bits_per_second;
    int code;
};

class BaudTableTest : public DriverTest, public ::testing::WithParamInterface<BaudCase> {};

TEST_P(BaudTableTest, AcceptedRateIsStoredAndUsedAtTheNextOpen) {
    EXPECT_EQ(0, Tarv_SetSerBaud(GetParam().bits_per_second));
    EXPECT_EQ(GetParam().code, Tarv_SerBaudRate);
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    EXPECT_EQ(GetParam().code, fake::v24().baudrate);
}

INSTANTIATE_TEST_SUITE_P(Rates, BaudTableTest,
                         ::testing::Values(BaudCase{1200, 9}, BaudCase{2400, 11}, BaudCase{4800, 12},
                                           BaudCase{9600, 13}, BaudCase{19200, 14}, BaudCase{38400, 15},
                                           BaudCase{57600, 16}, BaudCase{115200, 17}));

TEST_F(DriverTest, RatesOutsideTheTableAreRefusedAndChangeNothing) {
    ASSERT_EQ(0, Tarv_SetSerBaud(57600));
    for (unsigned int rate :
         {0u, 50u, 110u, 300u, 600u, 1800u, 14400u, 1199u, 1201u, 115201u, 230400u, 9u, 13u, 0xFFFFFFFFu}) {
        EXPECT_EQ(-2, Tarv_SetSerBaud(rate)) << rate;
        EXPECT_EQ(16, Tarv_SerBaudRate) << rate;
    }
}

TEST_F(DriverTest, AnOpenPortKeepsTheRateItWasOpenedWith) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    EXPECT_EQ(0, Tarv_SetSerBaud(115200));
    EXPECT_EQ(Calls{}, fake::v24().calls);  // stored only, the port is not touched
}

// ---- Open ---------------------------------------------------------------------

TEST_F(DriverTest, SerialOpenUsesTheFixedLineSettings) {
    EXPECT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS3")));
    EXPECT_EQ((Calls{"v24OpenPort", "v24SetParameters", "v24SetTimeouts"}), fake::v24().calls);
    EXPECT_EQ("/dev/ttyS3", fake::v24().opened_name);
    EXPECT_EQ(72u, fake::v24().opened_flags);  // XON/XOFF and synchronous writes, nothing else
    EXPECT_EQ(V24_B9600, fake::v24().baudrate);
    EXPECT_EQ(V24_8BIT, fake::v24().datasize);
    EXPECT_EQ(V24_NONE, fake::v24().parity);
    EXPECT_EQ(5, fake::v24().timeout);
    EXPECT_EQ(fake::v24_handle(), Tarv_SerPort);
}

struct OpenFailure {
    const char* step;
    void (*script)(fake::V24&);
    Calls calls;
};

class SerialOpenFailureTest : public DriverTest, public ::testing::WithParamInterface<OpenFailure> {};

// Each failing step gives -3 and nothing after it is done; a handle that was
// obtained is given back and no pointer to it is left behind.
TEST_P(SerialOpenFailureTest, ReleasesWhatWasObtained) {
    GetParam().script(fake::v24());
    Tarv_SerPort = fake::v24_handle();  // a stale value from an earlier open
    EXPECT_EQ(-3, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    EXPECT_EQ(GetParam().calls, fake::v24().calls);
    EXPECT_EQ(0, fake::v24().open_handles);
    EXPECT_EQ(nullptr, Tarv_SerPort);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SerialOpenFailureTest,
    ::testing::Values(OpenFailure{"open", [](fake::V24& f) { f.open_fails = true; }, {"v24OpenPort"}},
                      OpenFailure{"parameters",
                                  [](fake::V24& f) { f.set_parameters_result = -1; },
                                  {"v24OpenPort", "v24SetParameters", "v24ClosePort"}},
                      OpenFailure{"timeouts",
                                  [](fake::V24& f) { f.set_timeouts_result = 1; },
                                  {"v24OpenPort", "v24SetParameters", "v24SetTimeouts", "v24ClosePort"}}),
    [](const auto& info) { return std::string(info.param.step); });

// ---- Write ----------------------------------------------------------------------

TEST_F(DriverTest, SerialWriteHandsTheBytesOverAsOneCall) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    char data[] = {0x1B, 0x00, 0x00, 0x7F, static_cast<char>(0xFF)};
    EXPECT_EQ(0, Tarv_WriteSerPort(data, 5));
    EXPECT_EQ(0, Tarv_WriteSerPort(data, 0));
    EXPECT_EQ((Calls{"1B 00 00 7F FF", ""}), hex(fake::v24().written));
}

struct WriteCase {
    int layer_result;
    int result;
};

class SerialWriteResultTest : public DriverTest, public ::testing::WithParamInterface<WriteCase> {};

// Only -1 from the layer is a write error; short counts are not reported.
TEST_P(SerialWriteResultTest, MapsTheLayersResult) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().write_result_override = GetParam().layer_result;
    char data[] = "abcd";
    EXPECT_EQ(GetParam().result, Tarv_WriteSerPort(data, 4));
}

INSTANTIATE_TEST_SUITE_P(Results, SerialWriteResultTest,
                         ::testing::Values(WriteCase{-1, -1}, WriteCase{4, 0}, WriteCase{1, 0},
                                           WriteCase{-2, 0}, WriteCase{1000, 0}));

TEST_F(DriverTest, NegativeSerialWriteCountIsAnErrorAndHandsNothingOver) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    char data[] = "abc";
    EXPECT_EQ(-1, Tarv_WriteSerPort(data, -1));
    EXPECT_EQ(Calls{}, fake::v24().calls);
}

// ---- Status -----------------------------------------------------------------------

// Codes by bits 3..0 of the reply byte, as the printer defines them.
constexpr int kReplyCodes[16] = {0, 24, 32, 32, 5, 5, 32, 32, 9, 9, 32, 32, 9, 9, 32, 32};

TEST_F(DriverTest, EveryReplyByteDecodesByItsLowNibble) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    for (int reply = 0; reply < 256; ++reply) {
        fake::v24().written.clear();
        fake::v24().calls.clear();
        fake::v24().replies = {reply};
        EXPECT_EQ(kReplyCodes[reply & 0x0F], Tarv_PortSerStatus()) << "reply " << reply;
        // One request of two bytes, the zero included, after what was
        // already waiting in the receive queue is discarded.
        EXPECT_EQ(Calls{"05 00"}, hex(fake::v24().written));
        EXPECT_EQ((Calls{"v24FlushRxQueue", "v24Write", "v24Read"}), fake::v24().calls);
    }
}

TEST_F(DriverTest, StatusWithoutAReplyOrWithAFailedRequestIsMinusTwo) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    EXPECT_EQ(-2, Tarv_PortSerStatus());  // time-out: no byte
    fake::v24().replies = {0x01, -1};     // that reply late, then a read that fails
    EXPECT_EQ(-2, Tarv_PortSerStatus());  // the late reply dropped, the read fails
    fake::v24().fail_write_number = fake::v24().writes + 1;
    fake::v24().replies = {0x00};
    EXPECT_EQ(-2, Tarv_PortSerStatus());  // the request is refused: nothing is read
    EXPECT_EQ((Calls{"v24FlushRxQueue", "v24Write", "v24Read", "v24Read", "v24FlushRxQueue", "v24Write",
                     "v24Read", "v24FlushRxQueue", "v24Write"}),
              fake::v24().calls);
    EXPECT_EQ(1u, fake::v24().replies.size());
}

// A printer that answers each request at once with bit 0 (24).
void answer_every_request() {
    fake::v24().on_call = [](const std::string& call) {
        if (call == "v24Write") fake::v24().replies.push_back(0x01);
    };
}

// The reply to a reading that gave up comes late, before the next request
// goes out: it is waited for and dropped, never taken for the next reply.
TEST_F(DriverTest, AnOverdueReplyIsWaitedForAndDroppedBeforeTheNextRequest) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    EXPECT_EQ(-2, Tarv_PortSerStatus());
    fake::v24().replies = {0x02};  // that reply, late: paper out
    answer_every_request();
    EXPECT_EQ(24, Tarv_PortSerStatus());
    EXPECT_EQ(24, Tarv_PortSerStatus());
    EXPECT_EQ((Calls{"v24FlushRxQueue", "v24Write", "v24Read",             // no reply
                     "v24Read", "v24FlushRxQueue", "v24Write", "v24Read",  // the late one dropped
                     "v24FlushRxQueue", "v24Write", "v24Read"}),           // nothing owed
              fake::v24().calls);
}

// A printer that answers nothing costs one wait for an overdue reply, not
// one per reading; once it answers again, a later time-out is waited for anew.
TEST_F(DriverTest, ASilentPrinterIsWaitedForOnce) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(-2, Tarv_PortSerStatus());
    EXPECT_EQ(4, std::count(fake::v24().calls.begin(), fake::v24().calls.end(), "v24Read"));
    answer_every_request();
    EXPECT_EQ(24, Tarv_PortSerStatus());
    fake::v24().on_call = nullptr;
    EXPECT_EQ(-2, Tarv_PortSerStatus());
    fake::v24().calls.clear();
    fake::v24().replies = {0x08};  // late: offline
    answer_every_request();
    EXPECT_EQ(24, Tarv_PortSerStatus());
    EXPECT_EQ((Calls{"v24Read", "v24FlushRxQueue", "v24Write", "v24Read"}), fake::v24().calls);
}

// The discard only keeps a stale byte out; the request and its reply decide.
TEST_F(DriverTest, AFailedDiscardLeavesTheReadingToTheRequestAndItsReply) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().flush_rx_result = -1;
    fake::v24().replies = {0x01, 0x02};
    EXPECT_EQ(24, Tarv_PortSerStatus());
    EXPECT_EQ(32, Tarv_PortSerStatus());
    EXPECT_EQ((Calls{"05 00", "05 00"}), hex(fake::v24().written));
}

// ---- Close ------------------------------------------------------------------------

struct CloseCase {
    const char* step;
    void (*script)(fake::V24&);
    Calls calls;
    int result;
    int handles_left;
};

class SerialCloseTest : public DriverTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SerialCloseTest, StopsAtTheFirstFailingStep) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    GetParam().script(fake::v24());
    EXPECT_EQ(GetParam().result, Tarv_CloseSerPort());
    EXPECT_EQ(GetParam().calls, fake::v24().calls);
    EXPECT_EQ(GetParam().handles_left, fake::v24().open_handles);
    // A handle that was freed is not left in the global; one that is still
    // open stays there for another try.
    EXPECT_EQ(GetParam().handles_left == 1 ? fake::v24_handle() : nullptr, Tarv_SerPort);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SerialCloseTest,
    ::testing::Values(
        CloseCase{"success",
                  [](fake::V24&) {},
                  {"v24Drain", "v24FlushRxQueue", "v24FlushTxQueue", "v24ClosePort"},
                  0,
                  0},
        // Nothing written is lost: the line is drained before any flush.
        CloseCase{"drain", [](fake::V24& f) { f.drain_result = -1; }, {"v24Drain"}, -1, 1},
        CloseCase{"rx", [](fake::V24& f) { f.flush_rx_result = -1; }, {"v24Drain", "v24FlushRxQueue"}, -1, 1},
        CloseCase{"tx",
                  [](fake::V24& f) { f.flush_tx_result = 5; },
                  {"v24Drain", "v24FlushRxQueue", "v24FlushTxQueue"},
                  -1,
                  1},
        CloseCase{"close",
                  [](fake::V24& f) { f.close_result = -1; },
                  {"v24Drain", "v24FlushRxQueue", "v24FlushTxQueue", "v24ClosePort"},
                  -1,
                  0}),
    [](const auto& info) { return std::string(info.param.step); });

TEST_F(DriverTest, FailedFlushCanBeRetried) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().flush_rx_result = -1;
    ASSERT_EQ(-1, Tarv_CloseSerPort());
    fake::v24().flush_rx_result = 0;
    fake::v24().calls.clear();
    EXPECT_EQ(0, Tarv_CloseSerPort());
    EXPECT_EQ((Calls{"v24Drain", "v24FlushRxQueue", "v24FlushTxQueue", "v24ClosePort"}), fake::v24().calls);
    EXPECT_EQ(0, fake::v24().open_handles);
}

// The layer frees the handle even when close fails, so a second close must not
// hand the freed handle to it again.
TEST_F(DriverTest, CloseAfterAFailedFinalCloseTouchesNoFreedHandle) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().close_result = -1;
    ASSERT_EQ(-1, Tarv_CloseSerPort());
    fake::v24().calls.clear();
    EXPECT_EQ(0, Tarv_CloseSerPort());
    EXPECT_EQ(Calls{}, fake::v24().calls);
}

// ---- Wait for the end of printing -------------------------------------------------

struct WaitCase {
    const char* name;
    int model;
    std::deque<fake::LineReading> dsr, cts;
    Calls calls;
};

class SerialWaitTest : public DriverTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SerialWaitTest, PollsTheModelsLineUntilHighOrFailure) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    fake::v24().dsr = GetParam().dsr;
    fake::v24().cts = GetParam().cts;
    Tarv_WaitSerPrinting(GetParam().model);
    EXPECT_EQ(GetParam().calls, fake::v24().calls);
}

const fake::LineReading kDsrHigh{0, V24_DSR_HIGH}, kDsrLow{0, V24_DSR_LOW};
const fake::LineReading kCtsHigh{0, V24_CTS_HIGH}, kCtsLow{0, V24_CTS_LOW};

INSTANTIATE_TEST_SUITE_P(
    Lines, SerialWaitTest,
    ::testing::Values(
        WaitCase{"ThermalHighAtOnce", 0, {kDsrHigh}, {}, {"v24GetDSR"}},
        WaitCase{
            "ThermalLowTwice", 0, {kDsrLow, kDsrLow, kDsrHigh}, {}, {"v24GetDSR", "v24GetDSR", "v24GetDSR"}},
        // Only the line's own high value ends the wait.
        WaitCase{"ThermalOtherStates",
                 0,
                 {{0, V24_CTS_HIGH}, {0, 7}, kDsrHigh},
                 {kCtsHigh},
                 {"v24GetDSR", "v24GetDSR", "v24GetDSR"}},
        WaitCase{"ThermalReadFails", 0, {kDsrLow, {-1, V24_DSR_HIGH}}, {}, {"v24GetDSR", "v24GetDSR"}},
        WaitCase{"DotMatrixHighAtOnce", 1, {kDsrHigh}, {kCtsHigh}, {"v24GetCTS"}},
        WaitCase{"DotMatrixOtherStates",
                 1,
                 {},
                 {kCtsLow, {0, V24_DSR_HIGH}, kCtsHigh},
                 {"v24GetCTS", "v24GetCTS", "v24GetCTS"}},
        WaitCase{"DotMatrixReadFails", 1, {}, {{2, V24_CTS_HIGH}}, {"v24GetCTS"}},
        WaitCase{"OtherModel", 2, {kDsrHigh}, {kCtsHigh}, {}},
        WaitCase{"NegativeModel", -1, {kDsrHigh}, {kCtsHigh}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverTest, WaitSleepsAboutATenthOfASecondBetweenReadings) {
    ASSERT_EQ(0, Tarv_OpenSerPort(c_text("/dev/ttyS0")));
    fake::v24().dsr = {kDsrLow, kDsrLow, kDsrHigh};
    auto start = std::chrono::steady_clock::now();
    Tarv_WaitSerPrinting(0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

}  // namespace
