// The driver's process-wide state and the operations that set it.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::default_dispositions;
using quenda_test::DriverTest;
using Calls = std::vector<std::string>;

// Looks at the recorded calls of both fake links, not only at written data, so an open, flush or
// close counts too.
bool no_link_calls() { return fake::v24().calls.empty() && fake::ieee1284().calls.empty(); }

// ---- Open and close ------------------------------------------------------------

TEST_F(DriverTest, SuccessfulOpenMarksTheDriverOpenAndSendsNothing) {
    EXPECT_EQ(1, IniciaPorta(c_text("/dev/ttyS0")));
    EXPECT_EQ(1, Tarv_PrinterState);
    EXPECT_EQ(Calls{}, fake::v24().written);
    EXPECT_EQ(1, FechaPorta());
    EXPECT_EQ(0, Tarv_PrinterState);
    EXPECT_EQ(Calls{}, fake::v24().written);  // nothing sent before the close either
}

// A port name and a script that prepares the fake links before the open. The scripts capture
// nothing, which lets the lambdas convert to plain function pointers.
struct RefusedOpen {
    const char* name;
    void (*script)();
};

class RefusedOpenTest : public DriverTest, public ::testing::WithParamInterface<RefusedOpen> {};

// Every reason the link gives becomes 0, and the driver stays closed.
TEST_P(RefusedOpenTest, LeavesTheDriverClosed) {
    // Has to run before the open, since it sets the failure that the open will meet.
    GetParam().script();
    EXPECT_EQ(0, IniciaPorta(c_text(GetParam().name)));
    EXPECT_EQ(0, Tarv_PrinterState);
    // A close that gives 0 confirms from outside that no port is held.
    EXPECT_EQ(0, ClosePort());
    EXPECT_TRUE(default_dispositions());
}

// The rows with an empty script are refused with the fakes as they stand. The ttyS0 and parport0
// rows use names that open elsewhere in these tests, so there the scripted failure is the cause.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusedOpenTest,
    ::testing::Values(RefusedOpen{"/dev/ttyUSB0", [] {}},                                              // -4
                      RefusedOpen{"/dev/ttyS0", [] { fake::v24().open_fails = true; }},                // -3
                      RefusedOpen{"/dev/parport9", [] {}},                                             // -2
                      RefusedOpen{"/dev/parport0", [] { fake::ieee1284().open_result = E1284_SYS; }},  // -1
                      RefusedOpen{nullptr, [] {}}));

TEST_F(DriverTest, ClosedDriverRefusesCloseAndSettingsWithoutTestingArguments) {
    // With an open port 5 would give -2; the 0 shows that the open test comes before the range
    // test.
    EXPECT_EQ(0, ConfigPrinterModel(5));
    EXPECT_EQ(0, EnableWaitPrinting(7));
    // Valid values are refused as well, and the checks below show that they are not stored for a
    // later open.
    EXPECT_EQ(0, ConfigPrinterModel(1));
    EXPECT_EQ(0, EnableWaitPrinting(1));
    EXPECT_EQ(0, ClosePort());
    EXPECT_EQ(0, Tarv_PrinterModel);
    EXPECT_EQ(0, Tarv_WaitForPrinter);
    EXPECT_TRUE(no_link_calls());
}

TEST_F(DriverTest, FailedCloseKeepsTheDriverOpenForAnotherTry) {
    open_serial();
    // A failing receive flush is enough to make the whole close fail.
    fake::v24().flush_rx_result = -1;
    EXPECT_EQ(0, FechaPorta());
    EXPECT_EQ(1, Tarv_PrinterState);
    fake::v24().flush_rx_result = 0;
    EXPECT_EQ(1, FechaPorta());
    EXPECT_EQ(0, Tarv_PrinterState);
    // The handle must be gone only after the second try; the failed one has to leave it for this.
    EXPECT_EQ(0, fake::v24().open_handles);
}

// ---- A second open while a port is open --------------------------------------------

TEST_F(DriverTest, ReopenWithABadNameClosesTheFirstPortAndLeavesTheDriverClosed) {
    ASSERT_EQ(1, InitializePort(c_text("/dev/ttyS0")));
    // Drops the calls of the first open, so the list below shows the reopen alone.
    fake::v24().calls.clear();
    fake::v24().open_fails = true;  // "/DEV/TTYS0" is a serial name that no device has
    EXPECT_EQ(0, InitializePort(c_text("/DEV/TTYS0")));
    // The order is the point: the old port is drained, flushed and closed before the new one is
    // tried. When that open then fails there is no port to fall back on.
    EXPECT_EQ((Calls{"v24Drain", "v24FlushRxQueue", "v24FlushTxQueue", "v24ClosePort", "v24OpenPort"}),
              fake::v24().calls);
    EXPECT_EQ(0, fake::v24().open_handles);
    EXPECT_EQ(0, Tarv_PrinterState);
    // A stale pointer here would let later operations write to the closed handle.
    EXPECT_EQ(nullptr, Tarv_SerPort);
    EXPECT_TRUE(default_dispositions());
    fake::v24().calls.clear();
    EXPECT_EQ(0, FormatTX(c_text("text"), 0, 0, 0, 0, 0));  // no write to a null or freed handle
    EXPECT_EQ(0, ClosePort());
    EXPECT_EQ(0, ConfigPrinterModel(1));
    EXPECT_EQ(Calls{}, fake::v24().calls);
}

// A name that picks no link is refused before the open port is touched.
TEST_F(DriverTest, ReopenWithANameOfNoLinkKeepsTheOpenPortAndChangesNothing) {
    for (bool parallel : {false, true}) {
        // The cast gives the list one element type; a bare nullptr beside string literals would
        // not compile in this loop.
        for (const char* name : {static_cast<const char*>(nullptr), "/dev/ttyUSB0", "COM1", "/dev/lp0", ""}) {
            SCOPED_TRACE(std::string(parallel ? "parallel, " : "serial, ") +
                         (name != nullptr ? name : "null"));
            // Both links and all names start from the same state, so one turn cannot hide a change
            // made by another.
            quenda_test::reset_library();
            parallel ? open_parallel() : open_serial();
            const int kind = Tarv_PortType;
            // The entry points take char*, hence the cast on a constant name.
            EXPECT_EQ(0, InitializePort(const_cast<char*>(name)));
            EXPECT_EQ(0, IniciaPorta(const_cast<char*>(name)));
            // Relies on the open helpers leaving the call lists empty, as the first open itself
            // goes through the link.
            EXPECT_TRUE(no_link_calls());
            EXPECT_EQ(1, Tarv_PrinterState);
            EXPECT_EQ(kind, Tarv_PortType);
            EXPECT_TRUE(quenda_test::cleanup_installed());
            // A real write shows that the port still works, beyond the state variables being
            // unchanged. 6F 6B is "ok", sent as one write.
            EXPECT_EQ(1, TarvosaTX(c_text("ok")));
            EXPECT_EQ(Calls{"6F 6B"}, quenda_test::hex(written()));
        }
    }
}

TEST_F(DriverTest, ReopenThatCannotCloseTheFirstPortFailsAndKeepsItUsable) {
    ASSERT_EQ(1, InitializePort(c_text("/dev/parport0")));
    // Set after the first open, so that only the close inside the reopen fails.
    fake::ieee1284().close_result = E1284_SYS;
    fake::ieee1284().calls.clear();
    EXPECT_EQ(0, InitializePort(c_text("/dev/ttyS0")));
    EXPECT_EQ(1, Tarv_PrinterState);
    // 0 is the parallel kind, as in ReopenWithAGoodNameSwitchesPorts, so the failed switch to
    // serial has not altered it.
    EXPECT_EQ(0, Tarv_PortType);
    // The serial link must not be touched at all when the old port cannot be closed.
    EXPECT_EQ(Calls{}, fake::v24().calls);
    EXPECT_EQ((Calls{"release(/dev/parport0)", "close(/dev/parport0)"}), fake::ieee1284().calls);
    EXPECT_EQ(1, ConfigPrinterModel(1));
    char data[] = "ok";
    // Tarv_WritePort gives 0 on success, unlike the exported operations, which give 1.
    EXPECT_EQ(0, Tarv_WritePort(data, 2));
    EXPECT_EQ(Calls{"ok"}, fake::ieee1284().written);
}

TEST_F(DriverTest, ReopenWithAGoodNameSwitchesPorts) {
    ASSERT_EQ(1, InitializePort(c_text("/dev/ttyS0")));
    EXPECT_EQ(1, InitializePort(c_text("/dev/parport0")));
    EXPECT_EQ(1, Tarv_PrinterState);
    EXPECT_EQ(0, Tarv_PortType);
    // The serial handle is released and the parallel port claimed, so no moment of the switch
    // leaves two ports held at its end.
    EXPECT_EQ(0, fake::v24().open_handles);
    EXPECT_EQ(1, fake::ieee1284().ports_claimed);
}

// ---- Settings -------------------------------------------------------------------

struct SwitchSetting {
    const char* name;
    int (*set)(int);
    // Points to the driver's own variable, which the test reads directly after each call.
    int* stored;
};

// Each test runs for four setters that share two variables, one pair for the model and one for
// waiting.
class SwitchSettingTest : public DriverTest, public ::testing::WithParamInterface<SwitchSetting> {};

TEST_P(SwitchSettingTest, AcceptsOnlyZeroAndOneWhileOpen) {
    open_serial();
    // The last value has to be 1: the refusals below are checked against it, and a refused call
    // that stored 0 would show.
    for (int value : {1, 0, 1}) {
        EXPECT_EQ(1, GetParam().set(value));
        EXPECT_EQ(value, *GetParam().stored);
    }
    // Takes the neighbours of the valid range, -1 and 2, and the extremes of int.
    for (int value : {-1, 2, 5, INT_MIN, INT_MAX}) {
        EXPECT_EQ(-2, GetParam().set(value)) << value;
        EXPECT_EQ(1, *GetParam().stored) << value;
    }
    EXPECT_EQ(Calls{}, fake::v24().calls);  // nothing is sent
}

TEST_P(SwitchSettingTest, SurvivesClosingAndReopening) {
    open_serial();
    ASSERT_EQ(1, GetParam().set(1));
    ASSERT_EQ(1, ClosePort());
    EXPECT_EQ(1, *GetParam().stored);
    // Reopens on the other link, so the setting is shown not to belong to one kind of port.
    ASSERT_EQ(1, InitializePort(c_text("/dev/parport0")));
    EXPECT_EQ(1, *GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SwitchSettingTest,
    ::testing::Values(SwitchSetting{"Model", ConfigPrinterModel, &Tarv_PrinterModel},
                      SwitchSetting{"ModelCore", ConfiguraModeloImpressora, &Tarv_PrinterModel},
                      SwitchSetting{"Waiting", EnableWaitPrinting, &Tarv_WaitForPrinter},
                      SwitchSetting{"WaitingCore", HabilitaEsperaImpressao, &Tarv_WaitForPrinter}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverTest, OpenAndCloseLeaveEverySettingAlone) {
    Tarv_BarWidth = 2;
    // Called while closed, because a rate set with the port open is ignored.
    SetSerialBaudRate(38400);
    open_serial();
    ConfigPrinterModel(1);
    ClosePort();
    // A different serial port, opened through the other name, so both a close and an open lie
    // between setting and checking.
    EXPECT_EQ(1, InitializePort(c_text("/dev/ttyS1")));
    EXPECT_EQ(2, Tarv_BarWidth);
    EXPECT_EQ(1, Tarv_PrinterModel);
    EXPECT_EQ(V24_B38400, Tarv_SerBaudRate);
    // The stored rate is one thing; this checks that the open really passed it to the link.
    EXPECT_EQ(V24_B38400, fake::v24().baudrate);
}

TEST_F(DriverTest, BaudRateWhileOpenHasNoEffect) {
    open_serial();
    SetSerialBaudRate(19200);
    EXPECT_EQ(V24_B9600, Tarv_SerBaudRate);
    ASSERT_EQ(1, ClosePort());
    ASSERT_EQ(1, InitializePort(c_text("/dev/ttyS0")));
    // The ignored rate must not turn up later either: the next open still uses 9600.
    EXPECT_EQ(V24_B9600, fake::v24().baudrate);
}

TEST_F(DriverTest, BaudRateWhileClosedTakesEffectAtTheNextOpen) {
    open_serial();
    ASSERT_EQ(1, ClosePort());
    // Between close and open is where a new rate is accepted; nothing reaches the link until the
    // open below.
    SetSerialBaudRate(19200);
    ASSERT_EQ(1, InitializePort(c_text("/dev/ttyS0")));
    EXPECT_EQ(V24_B19200, fake::v24().baudrate);
}

TEST_F(DriverTest, UnsupportedBaudRatesKeepTheStoredOne) {
    ConfiguraTaxaSerial(14400);
    ConfiguraTaxaSerial(0);
    ASSERT_EQ(1, InitializePort(c_text("/dev/ttyS0")));
    // Neither 14400 nor 0 replaced the starting rate of 9600.
    EXPECT_EQ(V24_B9600, fake::v24().baudrate);
    ASSERT_EQ(1, ClosePort());
    SetSerialBaudRate(4800);
    // By now 4800 is stored. If an unsupported rate fell back to 9600 instead of keeping the
    // stored one, only this second half would notice.
    SetSerialBaudRate(1800);
    ASSERT_EQ(1, InitializePort(c_text("/dev/ttyS0")));
    EXPECT_EQ(V24_B4800, fake::v24().baudrate);
}

// ---- Reserved entry points ----------------------------------------------------------

struct Snapshot {
    // The initialiser in snapshot() follows this order. All six are int, so two swapped entries
    // would compile unnoticed.
    int state, model, waiting, bar_width, port_kind, baud;
    Calls v24_calls, ieee_calls;
    // The defaulted comparison covers each member, so a field added here is compared without
    // further work, provided snapshot() fills it.
    bool operator==(const Snapshot&) const = default;
};

// Copies the driver's variables and both call lists, so a snapshot stays valid after the library
// is reset.
Snapshot snapshot() {
    return {Tarv_PrinterState, Tarv_PrinterModel, Tarv_WaitForPrinter, Tarv_BarWidth,
            Tarv_PortType,     Tarv_SerBaudRate,  fake::v24().calls,   fake::ieee1284().calls};
}

// Null pointers, missing files and extreme numbers are used on purpose: the result must be 0
// whatever the arguments are.
const std::function<int()> kReservedCalls[] = {
    [] { return ImprimeBitmap(c_text("/nonexistent/file.bmp"), 0); },
    [] { return PrintBitmap(nullptr, -5); },
    [] { return ImprimeBmpEspecial(nullptr, 2, 3, 90); },
    [] { return PrintBmpSpecial(c_text("/nonexistent"), INT_MIN, INT_MAX, -1); },
    [] { return AjustaLarguraPapel(-1); },
    [] { return SetPaperWidth(80); },
    [] { return SelecionaQualidadeImpressao(3); },
    [] { return SelectPrintQuality(INT_MAX); },
    [] { return SelectDithering(7); },
};

// The enumerators index kStartNames below, so both lists have to keep the same order.
enum class Start { kClosed, kSerialOpen, kParallelOpen };
const char* const kStartNames[] = {"Closed", "SerialOpen", "ParallelOpen"};

// Shared base for the tests that repeat their work from a closed, a serial and a parallel start.
class StartTest : public DriverTest {
protected:
    void start(Start how) {
        // The reset comes first because a test may call start() twice and needs the same state
        // both times; kClosed then needs nothing more.
        quenda_test::reset_library();
        if (how == Start::kSerialOpen) open_serial();
        if (how == Start::kParallelOpen) open_parallel();
    }
};

// Both names of each reserved entry point give 0 and touch neither the
// state nor either link, with or without a port.
class ReservedEntryPoints : public StartTest, public ::testing::WithParamInterface<Start> {};

TEST_P(ReservedEntryPoints, GiveZeroAndSendNothing) {
    start(GetParam());
    // Taken after the start, so the calls made by opening the port are part of what must stay
    // equal.
    const Snapshot before = snapshot();
    for (const auto& call : kReservedCalls) {
        EXPECT_EQ(0, call());
        // Checked after each call, so a failure points at the entry point that caused it.
        EXPECT_EQ(before, snapshot());
        EXPECT_TRUE(written().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStart, ReservedEntryPoints,
                         ::testing::Values(Start::kClosed, Start::kSerialOpen, Start::kParallelOpen),
                         [](const auto& info) {
                             return std::string(kStartNames[static_cast<int>(info.param)]);
                         });

// ---- English twins -----------------------------------------------------------------

struct TwinCase {
    const char* name;
    // Both take no arguments, so that calls with different parameter lists fit in one table.
    std::function<int()> core, twin;
};

// Lets functions without a result join the table. The constant 0 makes the result check trivial
// for them, and only the snapshots can tell the two names apart.
int void_result(void (*f)(unsigned int), unsigned int value) {
    f(value);
    return 0;
}

// Run in each starting state below, both names must give the same result and
// leave the same state and link calls behind.
const TwinCase kTwinCases[] = {
    {"OpenSerial", [] { return IniciaPorta(c_text("/dev/ttyS0")); },
     [] { return InitializePort(c_text("/dev/ttyS0")); }},
    {"OpenParallel", [] { return IniciaPorta(c_text("/dev/parport0")); },
     [] { return InitializePort(c_text("/dev/parport0")); }},
    {"OpenRefused", [] { return IniciaPorta(c_text("COM1")); },
     [] { return InitializePort(c_text("COM1")); }},
    {"Close", [] { return FechaPorta(); }, [] { return ClosePort(); }},
    {"ModelOne", [] { return ConfiguraModeloImpressora(1); }, [] { return ConfigPrinterModel(1); }},
    {"ModelBad", [] { return ConfiguraModeloImpressora(-1); }, [] { return ConfigPrinterModel(-1); }},
    {"WaitOne", [] { return HabilitaEsperaImpressao(1); }, [] { return EnableWaitPrinting(1); }},
    {"WaitBad", [] { return HabilitaEsperaImpressao(2); }, [] { return EnableWaitPrinting(2); }},
    {"Baud", [] { return void_result(ConfiguraTaxaSerial, 57600); },
     [] { return void_result(SetSerialBaudRate, 57600); }},
    {"BaudBad", [] { return void_result(ConfiguraTaxaSerial, 300); },
     [] { return void_result(SetSerialBaudRate, 300); }},
};

// Joins case and start into names such as CloseSerialOpen. Ten cases and three starts give thirty
// tests.
std::string twin_case_name(const ::testing::TestParamInfo<std::tuple<TwinCase, Start>>& info) {
    return std::string(std::get<0>(info.param).name) + kStartNames[static_cast<int>(std::get<1>(info.param))];
}

class TwinTest : public StartTest, public ::testing::WithParamInterface<std::tuple<TwinCase, Start>> {};

TEST_P(TwinTest, TwinDoesWhatItsCoreDoes) {
    const auto& [c, how] = GetParam();
    start(how);
    const int core_result = c.core();
    // Has to be taken before the second start(), which wipes the state the core left behind.
    const Snapshot after_core = snapshot();
    // Back to the same start: after a core call that closed the port, for example, the twin would
    // otherwise find a closed driver and give 0.
    start(how);
    const int twin_result = c.twin();
    EXPECT_EQ(core_result, twin_result);
    // Includes the link calls in their order, so a twin that reaches the same state by other calls
    // fails too.
    EXPECT_EQ(after_core, snapshot());
}

INSTANTIATE_TEST_SUITE_P(Twins, TwinTest,
                         ::testing::Combine(::testing::ValuesIn(kTwinCases),
                                            ::testing::Values(Start::kClosed, Start::kSerialOpen,
                                                              Start::kParallelOpen)),
                         twin_case_name);

}  // namespace
