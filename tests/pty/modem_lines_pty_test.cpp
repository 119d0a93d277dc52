// The modem lines as the termios serial layer reads them, and the serial
// wait for the end of printing over them. A pseudo-terminal has no modem
// lines, so this program answers TIOCMGET itself (it is linked with
// --wrap=ioctl) and passes every other request to the C library.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <cstdarg>
#include <deque>

#include "pseudo_terminal.h"
#include "quenda.h"
#include "v24.h"

namespace {

// The modem bits each TIOCMGET answers, in turn; once empty, the C library
// answers (and fails on a pseudo-terminal).
std::deque<int> g_modem_bits;
int g_modem_reads = 0;

}  // namespace

extern "C" int __real_ioctl(int fd, unsigned long request, ...);

extern "C" int __wrap_ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == TIOCMGET && !g_modem_bits.empty()) {
        ++g_modem_reads;
        *static_cast<int*>(argument) = g_modem_bits.front();
        g_modem_bits.pop_front();
        return 0;
    }
    return __real_ioctl(fd, request, argument);
}

namespace {

using quenda_test::PseudoTerminal;

class ModemLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.ok());
        g_modem_bits.clear();
        g_modem_reads = 0;
    }
    void TearDown() override {
        if (port_ != nullptr) v24ClosePort(port_);
        if (Tarv_SerPort != nullptr) Tarv_CloseSerPort();
    }
    char* slave() { return const_cast<char*>(pty_.slave_path().c_str()); }

    PseudoTerminal pty_;
    v24_port_t* port_ = nullptr;
};

TEST_F(ModemLinesTest, EachLineIsReadFromItsModemBit) {
    const struct {
        int bits;
        int dsr;
        int cts;
    } cases[] = {
        {0, V24_DSR_LOW, V24_CTS_LOW},
        {TIOCM_DSR, V24_DSR_HIGH, V24_CTS_LOW},
        {TIOCM_CTS, V24_DSR_LOW, V24_CTS_HIGH},
        {TIOCM_DSR | TIOCM_CTS, V24_DSR_HIGH, V24_CTS_HIGH},
        {TIOCM_CAR | TIOCM_RNG | TIOCM_DTR | TIOCM_RTS, V24_DSR_LOW, V24_CTS_LOW},
    };
    port_ = v24OpenPort(slave(), V24_XON_XOFF | V24_SYNC);
    ASSERT_NE(nullptr, port_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        g_modem_bits = {c.bits, c.bits};
        int dsr = -1;
        int cts = -1;
        EXPECT_EQ(0, v24GetDSR(port_, &dsr));
        EXPECT_EQ(0, v24GetCTS(port_, &cts));
        EXPECT_EQ(c.dsr, dsr);
        EXPECT_EQ(c.cts, cts);
    }
    // Nowhere to put the state, or no port: refused before any reading.
    g_modem_bits = {TIOCM_DSR};
    EXPECT_NE(0, v24GetDSR(port_, nullptr));
    EXPECT_NE(0, v24GetCTS(port_, nullptr));
    int state = -1;
    EXPECT_NE(0, v24GetDSR(nullptr, &state));
    EXPECT_EQ(1u, g_modem_bits.size());
}

// The thermal model waits for DSR, the dot-matrix one for CTS; each reads
// its line until it is high, and the other line does not end the wait.
TEST_F(ModemLinesTest, TheSerialWaitLastsUntilItsLineIsHigh) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    g_modem_bits = {0, TIOCM_CTS, TIOCM_DSR};
    Tarv_WaitSerPrinting(0);
    EXPECT_EQ(3, g_modem_reads);
    g_modem_reads = 0;
    g_modem_bits = {TIOCM_DSR, 0, TIOCM_CTS | TIOCM_DSR};
    Tarv_WaitSerPrinting(1);
    EXPECT_EQ(3, g_modem_reads);
    EXPECT_TRUE(g_modem_bits.empty());
}

}  // namespace
