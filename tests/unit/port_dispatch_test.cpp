// Choosing the link from the device name, and routing every call to it.
#include <gtest/gtest.h>

#include <csignal>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::cleanup_installed;
using quenda_test::default_dispositions;
using quenda_test::DriverTest;
using quenda_test::hex;
using Calls = std::vector<std::string>;

// One row gives the name to open, the Tarv_PortType expected afterwards (1 serial, 0 parallel, -1
// none) and the value Tarv_OpenPort must return.
struct NameCase {
    const char* name;
    int port_kind;
    int result;
};

class PortKindTest : public DriverTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PortKindTest, NameChoosesTheLink) {
    fake::v24().open_fails = true;  // so that a serial name fails in the link (-3)
    // The fake knows this one parallel port, so any other name taken for a parallel one fails in
    // the link with -2. "/Dev/Parport0" shows both halves: its prefix matches whatever the case,
    // but the name is passed on as written and finds no port.
    fake::ieee1284().port_files = {"/dev/parport0"};
    const NameCase& c = GetParam();
    EXPECT_EQ(c.result, Tarv_OpenPort(const_cast<char*>(c.name)));
    EXPECT_EQ(c.port_kind, Tarv_PortType);
    if (c.result == 0) {
        EXPECT_TRUE(cleanup_installed());
    } else {
        // Refused by name or by the link: the default disposition either way.
        EXPECT_TRUE(default_dispositions());
    }
    // A name can fail and still have a kind: -2 and -3 come from a link that was tried. Only with
    // -1 must both logs be empty.
    if (c.port_kind == -1) {
        // Nothing else happens: no link is touched.
        EXPECT_EQ(Calls{}, fake::v24().calls);
        EXPECT_EQ(Calls{}, fake::ieee1284().calls);
    }
}

// The kind depends on the start of the name alone, compared without regard to case. "/dev/ttyS" is
// enough by itself and "/dev/ttySUSB0" is serial, while "/dev/ttyUSB0" differs at the U,
// "/dev/parpor" is one letter short and a leading space spoils the match.
INSTANTIATE_TEST_SUITE_P(Names, PortKindTest,
                         ::testing::Values(NameCase{"/dev/ttyUSB0", -1, -4}, NameCase{"", -1, -4},
                                           NameCase{"COM1", -1, -4}, NameCase{"/dev/lp0", -1, -4},
                                           NameCase{"/DEV/TTYS0", 1, -3}, NameCase{"/Dev/Parport0", 0, -2},
                                           NameCase{"/dev/parport", 0, -2}, NameCase{"/dev/parport0", 0, 0},
                                           NameCase{"/dev/ttyusb1", -1, -4}, NameCase{"/dev/ttyS", 1, -3},
                                           NameCase{"/dev/tty", -1, -4}, NameCase{"/dev/parpor", -1, -4},
                                           NameCase{"/dev/ttyUSB", -1, -4}, NameCase{"/dev/ttySUSB0", 1, -3},
                                           NameCase{"/dev/ttyS\xc3\xa9", 1, -3},
                                           NameCase{" /dev/ttyS0", -1, -4}),
                         [](const auto& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The index keeps them apart: rows 9 and 14 both reduce
                             // to "devttyS" and become "9_devttyS" and "14_devttyS", and the empty
                             // name becomes "1_".
                             std::string id = std::to_string(info.index) + "_";
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 // Plain range checks drop the two bytes above 0x7F, which may be
                                 // negative as char and so are not valid arguments for isalnum.
                                 const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                                                    (*c >= '0' && *c <= '9');
                                 if (alnum) id += *c;
                             }
                             return id;
                         });

TEST_F(DriverTest, NullNameHasNoPortKind) {
    EXPECT_EQ(-4, Tarv_OpenPort(nullptr));
    EXPECT_EQ(-1, Tarv_PortType);
    EXPECT_TRUE(default_dispositions());
    EXPECT_EQ(Calls{}, fake::v24().calls);
}

// Case is ignored only for choosing the link. The name has mixed case and a space, so folding or
// cutting it on the way would show in opened_name.
TEST_F(DriverTest, LinkReceivesTheWholeNameUnchanged) {
    fake::v24().open_fails = true;
    EXPECT_EQ(-3, Tarv_OpenPort(c_text("/DeV/tTyS17-odd name")));
    EXPECT_EQ("/DeV/tTyS17-odd name", fake::v24().opened_name);
}

TEST_F(DriverTest, NoPortKindRefusesEveryCallAndTouchesNothing) {
    ASSERT_EQ(-4, Tarv_OpenPort(c_text("/dev/lp0")));
    char data[] = "abc";
    EXPECT_EQ(-2, Tarv_WritePort(data, 3));
    EXPECT_EQ(-2, Tarv_PortStatus());
    EXPECT_EQ(-2, Tarv_ClosePort());
    // The wait returns nothing, so the evidence is that both calls come back and that the logs
    // below stay empty.
    Tarv_WaitPrinting(0);
    Tarv_WaitPrinting(1);
    EXPECT_EQ(Calls{}, fake::v24().calls);
    EXPECT_EQ(Calls{}, fake::ieee1284().calls);
}

TEST_F(DriverTest, PortKindsOutsideTheTableAreRefusedLikeNone) {
    // The kind is a global that a program can overwrite, so it is set here without an open. The
    // value 2 is the first above the two real kinds, and -7 lies below the -1 that means none.
    for (int kind : {2, -7, 1000}) {
        Tarv_PortType = kind;
        char data[] = "x";
        EXPECT_EQ(-2, Tarv_WritePort(data, 1)) << kind;
        EXPECT_EQ(-2, Tarv_PortStatus()) << kind;
        EXPECT_EQ(-2, Tarv_ClosePort()) << kind;
        Tarv_WaitPrinting(0);
    }
    EXPECT_EQ(Calls{}, fake::v24().calls);
    EXPECT_EQ(Calls{}, fake::ieee1284().calls);
}

TEST_F(DriverTest, SerialKindRoutesToTheSerialLinkWithTheBytesAsTheyAre) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
    // Dropping the open's own calls lets the list below begin with the write.
    fake::v24().calls.clear();
    // The zeros inside and at the end would be lost if the data were handled as a C string; the
    // count of 4 decides.
    char data[] = {0x1B, 0x00, 0x41, 0x00};
    EXPECT_EQ(0, Tarv_WritePort(data, 4));
    EXPECT_EQ(Calls{"1B 00 41 00"}, hex(fake::v24().written));

    // Low nibble 8 of the reply decodes to 9.
    fake::v24().replies = {0x08};
    EXPECT_EQ(9, Tarv_PortStatus());

    // Each line is high at its first reading, so each wait makes one call. CTS before DSR in the
    // log then proves which model polled which line.
    fake::v24().dsr = {{0, V24_DSR_HIGH}};
    fake::v24().cts = {{0, V24_CTS_HIGH}};
    Tarv_WaitPrinting(1);  // the model goes to the serial link: CTS for dot matrix
    Tarv_WaitPrinting(0);  // DSR for thermal
    EXPECT_EQ((Calls{"v24Write", "v24FlushRxQueue", "v24Write", "v24Read", "v24GetCTS", "v24GetDSR"}),
              fake::v24().calls);
    EXPECT_EQ(Calls{}, fake::ieee1284().calls);
}

TEST_F(DriverTest, ParallelKindRoutesToTheParallelLink) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/parport0")));
    fake::ieee1284().calls.clear();
    char data[] = {0x00, 0x03};
    EXPECT_EQ(0, Tarv_WritePort(data, 2));
    EXPECT_EQ(Calls{"00 03"}, hex(fake::ieee1284().written));

    // One read_status below belongs to the status call and the other to the wait, which this
    // status ends at its first reading.
    fake::ieee1284().statuses = {S1284_NACK | S1284_SELECT};
    EXPECT_EQ(128, Tarv_PortStatus());

    Tarv_WaitPrinting(1);  // both models wait the same way here
    EXPECT_EQ((Calls{"compat_write(0)", "read_status", "read_status"}), fake::ieee1284().calls);
    EXPECT_EQ(Calls{}, fake::v24().calls);
}

// The links' failures come back unchanged through the front.
TEST_F(DriverTest, LinkResultsArePassedBackUnchanged) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
    char data[] = "x";
    // Only the first write fails. The status request is the second and goes out, so its -2 comes
    // from the absent reply.
    fake::v24().fail_write_number = 1;
    EXPECT_EQ(-1, Tarv_WritePort(data, 1));
    EXPECT_EQ(-2, Tarv_PortStatus());  // no reply byte scripted

    // The close stops at this flush, before the handle is freed, which is why the same port can be
    // closed again below.
    fake::v24().flush_rx_result = -1;
    EXPECT_EQ(-1, Tarv_ClosePort());
    EXPECT_EQ(1, Tarv_PortType);       // unchanged by a failed close
    EXPECT_TRUE(cleanup_installed());  // the port may still be held
    fake::v24().flush_rx_result = 0;
    EXPECT_EQ(0, Tarv_ClosePort());
    EXPECT_TRUE(default_dispositions());
    EXPECT_EQ(1, Tarv_PortType);  // keeps its value after a close
}

TEST_F(DriverTest, FailedParallelCloseKeepsTheCleanUp) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/parport0")));
    // The port and its list are still held after this failure, so a signal must still be able to
    // release them.
    fake::ieee1284().close_result = E1284_SYS;
    EXPECT_EQ(-1, Tarv_ClosePort());
    EXPECT_TRUE(cleanup_installed());
}

TEST_F(DriverTest, OpenWhileHeldClosesTheEarlierPortFirst) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
    fake::v24().calls.clear();
    EXPECT_EQ(0, Tarv_OpenPort(c_text("/dev/parport0")));
    // The full close sequence runs, drain included, so output still on its way to the earlier port
    // is not cut off.
    EXPECT_EQ((Calls{"v24Drain", "v24FlushRxQueue", "v24FlushTxQueue", "v24ClosePort"}), fake::v24().calls);
    EXPECT_EQ(0, fake::v24().open_handles);
    EXPECT_EQ(0, Tarv_PortType);
    EXPECT_EQ(1, fake::ieee1284().ports_claimed);
    EXPECT_TRUE(cleanup_installed());
}

// The earlier port is closed before the new name is judged, so even a name that is refused costs
// the program its open port.
TEST_F(DriverTest, OpenWithARefusedNameWhileHeldStillClosesTheEarlierPort) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/parport0")));
    EXPECT_EQ(-4, Tarv_OpenPort(c_text("/dev/ttyUSB0")));
    EXPECT_EQ(0, fake::ieee1284().ports_open);
    EXPECT_EQ(0, fake::ieee1284().lists_allocated);
    EXPECT_EQ(-1, Tarv_PortType);
    EXPECT_TRUE(default_dispositions());
}

TEST_F(DriverTest, OpenWhileHeldKeepsTheEarlierPortWhenItCannotBeClosed) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
    // This flush comes just before the handle would be closed, so the port stays open. The -1
    // returned is the close's result, not one about the new name.
    fake::v24().flush_tx_result = -1;
    EXPECT_EQ(-1, Tarv_OpenPort(c_text("/dev/parport0")));
    EXPECT_EQ(Calls{}, fake::ieee1284().calls);  // the new port was never tried
    EXPECT_EQ(1, Tarv_PortType);
    EXPECT_EQ(1, fake::v24().open_handles);
    EXPECT_EQ(fake::v24_handle(), Tarv_SerPort);
    EXPECT_TRUE(cleanup_installed());
    char data[] = "still usable";
    fake::v24().written.clear();
    EXPECT_EQ(0, Tarv_WritePort(data, 12));
    EXPECT_EQ(Calls{"still usable"}, fake::v24().written);
}

// Tarv_PortType is still 1 after the close, so the kind alone cannot tell whether a port is held.
// Relying on it would put a v24Drain at the head of this log.
TEST_F(DriverTest, OpenAfterAClosedPortDoesNotCloseAgain) {
    ASSERT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS0")));
    ASSERT_EQ(0, Tarv_ClosePort());
    fake::v24().calls.clear();
    EXPECT_EQ(0, Tarv_OpenPort(c_text("/dev/ttyS1")));
    EXPECT_EQ((Calls{"v24OpenPort", "v24SetParameters", "v24SetTimeouts"}), fake::v24().calls);
}

// ---- Each link's own functions out of order ---------------------------------------

struct ReopenCase {
    const char* name;
    const char* device;
    // These point at a link's own functions, so the cases bypass Tarv_OpenPort and its closing of
    // the earlier port; each link has to guard itself.
    int (*open)(char*);
    int (*write)(char*, int);
    void (*fail_close)();
    int refused;  // the open's result when the earlier port cannot be closed
};

// Ports and lists, or handles, that the fakes hold open.
int held_by_the_fakes() {
    // The tests compare this sum with its value after one open, so they need not know how many
    // resources each link takes.
    return fake::v24().open_handles + fake::ieee1284().ports_open + fake::ieee1284().lists_allocated;
}

class LinkReopenTest : public DriverTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(LinkReopenTest, ItsOpenWhileItsPortIsOpenClosesThatPortFirst) {
    char* device = const_cast<char*>(GetParam().device);
    ASSERT_EQ(0, GetParam().open(device));
    const int after_one_open = held_by_the_fakes();
    EXPECT_EQ(0, GetParam().open(device));
    // A third open makes a leak on every reopen show as a growing count.
    EXPECT_EQ(0, GetParam().open(device));
    EXPECT_EQ(after_one_open, held_by_the_fakes());
}

TEST_P(LinkReopenTest, ItsOpenKeepsThePortThatCannotBeClosed) {
    char* device = const_cast<char*>(GetParam().device);
    ASSERT_EQ(0, GetParam().open(device));
    const int after_one_open = held_by_the_fakes();
    // Set only after the first open has succeeded, so that the failure hits the close inside the
    // second one.
    GetParam().fail_close();
    EXPECT_EQ(GetParam().refused, GetParam().open(device));
    EXPECT_EQ(after_one_open, held_by_the_fakes());
    char data[] = "still usable";
    EXPECT_EQ(0, GetParam().write(data, 12));
}

// The refusal differs by link: the serial open reports its general failure, -3, while the parallel
// one gives -1.
INSTANTIATE_TEST_SUITE_P(
    BothLinks, LinkReopenTest,
    ::testing::Values(ReopenCase{"Serial", "/dev/ttyS0", Tarv_OpenSerPort, Tarv_WriteSerPort,
                                 [] { fake::v24().flush_tx_result = -1; }, -3},
                      ReopenCase{"Parallel", "/dev/parport0", Tarv_OpenParPort, Tarv_WriteParPort,
                                 [] { fake::ieee1284().close_result = E1284_SYS; }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the address matters; no signal is raised here.
void programs_own_handler(int) {}

// A null new action makes sigaction report the current handler without replacing it, which
// std::signal could not do.
void (*disposition(int sig))(int) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

// Before any open, and after a port was closed, the dispositions are the
// program's own and stay so.
TEST_F(DriverTest, CloseWithNothingOpenLeavesTheProgramsHandlersAlone) {
    std::signal(SIGINT, programs_own_handler);
    std::signal(SIGTERM, programs_own_handler);
    // With nothing open the close succeeds, yet it must not reset handlers that the driver did not
    // install.
    EXPECT_EQ(0, Tarv_ClosePort());
    EXPECT_EQ(&programs_own_handler, disposition(SIGINT));
    EXPECT_EQ(&programs_own_handler, disposition(SIGTERM));

    ASSERT_EQ(0, Tarv_OpenPort(const_cast<char*>("/dev/ttyS0")));
    ASSERT_EQ(0, Tarv_ClosePort());
    // An open and close leave the default disposition, not the handlers set above, so a program
    // has to install its own again. The second close must then leave that one in place.
    ASSERT_TRUE(default_dispositions());
    std::signal(SIGINT, programs_own_handler);
    EXPECT_EQ(0, Tarv_ClosePort());
    EXPECT_EQ(&programs_own_handler, disposition(SIGINT));
}

}  // namespace
