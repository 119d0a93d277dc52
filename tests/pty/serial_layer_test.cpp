// The termios serial layer against a real pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <pthread.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <thread>

#include "pseudo_terminal.h"
#include "v24.h"

namespace {

using quenda_test::PseudoTerminal;

// The line's settings as any opener of the slave sees them.
termios line_settings(const std::string& slave_path) {
    // Zeroed first, so that a failed open still returns defined settings; the EXPECTs record the
    // failure and the test goes on.
    termios tio{};
    int fd = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(0, tcgetattr(fd, &tio));
        close(fd);
    }
    return tio;
}

// Each test gets a fresh pseudo-terminal in pty_ and keeps its port in port_. A failed check in
// SetUp stops the test body from running, while TearDown still runs and finds port_ null.
class SerialLayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty_.ok()); }
    void TearDown() override {
        // A test that closes the port itself must set port_ to null, or this would close it a
        // second time.
        if (port_ != nullptr) v24ClosePort(port_);
    }
    // This member hides the POSIX open() inside the tests, which therefore call that one as
    // ::open.
    void open(unsigned int flags = V24_XON_XOFF | V24_SYNC) {
        port_ = v24OpenPort(pty_.slave_path().c_str(), flags);
        ASSERT_NE(nullptr, port_);
    }

    PseudoTerminal pty_;
    v24_port_t* port_ = nullptr;
};

struct SpeedCase {
    int code;
    speed_t speed;
};

class SerialSpeedTest : public SerialLayerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SerialSpeedTest, EveryBaudCodeSetsItsSpeed) {
    open();
    ASSERT_EQ(0, v24SetParameters(port_, GetParam().code, V24_8BIT, V24_NONE));
    termios tio = line_settings(pty_.slave_path());
    EXPECT_EQ(GetParam().speed, cfgetospeed(&tio));
    EXPECT_EQ(GetParam().speed, cfgetispeed(&tio));
}

INSTANTIATE_TEST_SUITE_P(Codes, SerialSpeedTest,
                         ::testing::Values(SpeedCase{V24_B50, B50}, SpeedCase{V24_B75, B75},
                                           SpeedCase{V24_B110, B110}, SpeedCase{V24_B134, B134},
                                           SpeedCase{V24_B150, B150}, SpeedCase{V24_B200, B200},
                                           SpeedCase{V24_B300, B300}, SpeedCase{V24_B600, B600},
                                           SpeedCase{V24_B1200, B1200}, SpeedCase{V24_B1800, B1800},
                                           SpeedCase{V24_B2400, B2400}, SpeedCase{V24_B4800, B4800},
                                           SpeedCase{V24_B9600, B9600}, SpeedCase{V24_B19200, B19200},
                                           SpeedCase{V24_B38400, B38400}, SpeedCase{V24_B57600, B57600},
                                           SpeedCase{V24_B115200, B115200}),
                         [](const auto& info) { return "code" + std::to_string(info.param.code); });

TEST_F(SerialLayerTest, OpenMakesTheLineRawWithSoftwareFlowControl) {
    open();
    ASSERT_EQ(0, v24SetParameters(port_, V24_B9600, V24_8BIT, V24_NONE));
    termios tio = line_settings(pty_.slave_path());
    EXPECT_EQ(static_cast<tcflag_t>(CS8), tio.c_cflag & CSIZE);
    EXPECT_EQ(0u, tio.c_cflag & (PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL));
    EXPECT_EQ(static_cast<tcflag_t>(CLOCAL | CREAD), tio.c_cflag & (CLOCAL | CREAD));
    // IXANY is in the mask but not in the expected value, so the check also demands that it is
    // off: only XON may restart stopped output, not just any byte.
    EXPECT_EQ(static_cast<tcflag_t>(IXON | IXOFF), tio.c_iflag & (IXON | IXOFF | IXANY));
    // Raw: no line editing, echo, signals, or translation either way.
    EXPECT_EQ(0u, tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(0u, tio.c_oflag & OPOST);
    EXPECT_EQ(0u, tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
}

// Another program may have left the line so; the open starts from a clean
// frame whatever the line held before.
TEST_F(SerialLayerTest, OpenClearsHardwareFlowHangUpAndTwoStopBitsLeftOnTheLine) {
    int other = ::open(pty_.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    termios left{};
    ASSERT_EQ(0, tcgetattr(other, &left));
    left.c_cflag |= CRTSCTS | HUPCL | CSTOPB;
    ASSERT_EQ(0, tcsetattr(other, TCSANOW, &left));
    close(other);
    // Checks that the three bits took hold and outlived the closed descriptor; without this the
    // test could pass on a line that never had them.
    ASSERT_EQ(static_cast<tcflag_t>(CRTSCTS | HUPCL | CSTOPB),
              line_settings(pty_.slave_path()).c_cflag & (CRTSCTS | HUPCL | CSTOPB));
    open();
    // Read with no v24SetParameters call in between, so the open itself must have cleared the
    // bits.
    EXPECT_EQ(0u, line_settings(pty_.slave_path()).c_cflag & (CRTSCTS | HUPCL | CSTOPB));
}

TEST_F(SerialLayerTest, OpenFlagsChooseFlowControlAndHangUpOnClose) {
    open(V24_RTS_CTS | V24_DROP_DTR);
    termios tio = line_settings(pty_.slave_path());
    EXPECT_EQ(0u, tio.c_iflag & (IXON | IXOFF));
    EXPECT_NE(0u, tio.c_cflag & CRTSCTS);
    EXPECT_NE(0u, tio.c_cflag & HUPCL);
}

TEST_F(SerialLayerTest, OpenDoesNotMakeThePortTheControllingTerminal) {
    // A session leader without a terminal would acquire the first one it
    // opens without O_NOCTTY; afterwards /dev/tty would open.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports by exit code: 0 no controlling terminal, 1 one was acquired, 2 setsid
    // failed, 3 the port did not open. _exit leaves without running the exit handlers and stdio
    // flushes inherited from the test process.
    if (child == 0) {
        // A freshly forked child leads no process group, as setsid requires; it then leads a new
        // session that has no controlling terminal.
        if (setsid() < 0) _exit(2);
        v24_port_t* port = v24OpenPort(pty_.slave_path().c_str(), V24_XON_XOFF | V24_SYNC);
        if (port == nullptr) _exit(3);
        int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
        _exit(tty < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// Other frames than 8N1 cannot be read back here: Linux forces CS8 and no
// parity on a pseudo-terminal whatever is set.

TEST_F(SerialLayerTest, ParametersOutsideTheirTablesAreRefusedAndChangeNothing) {
    open();
    ASSERT_EQ(0, v24SetParameters(port_, V24_B19200, V24_8BIT, V24_NONE));
    // Each row breaks one argument and keeps the other two valid, so a refusal can only come from
    // that one.
    const int bad[][3] = {{-1, V24_8BIT, V24_NONE},      {18, V24_8BIT, V24_NONE},
                          {V24_B9600, 4, V24_NONE},      {V24_B9600, -1, V24_NONE},
                          {V24_B9600, V24_8BIT, 3},      {V24_B9600, V24_8BIT, -1},
                          {INT_MAX, V24_8BIT, V24_NONE}, {V24_B9600, INT_MIN, V24_NONE}};
    for (const auto& p : bad) {
        EXPECT_NE(0, v24SetParameters(port_, p[0], p[1], p[2])) << p[0] << " " << p[1] << " " << p[2];
    }
    termios tio = line_settings(pty_.slave_path());
    // Five of the rows carry V24_B9600, so a call that set the speed before refusing another
    // argument would show here as B9600 instead of B19200.
    EXPECT_EQ(static_cast<speed_t>(B19200), cfgetospeed(&tio));
    EXPECT_EQ(static_cast<tcflag_t>(CS8), tio.c_cflag & CSIZE);
}

TEST_F(SerialLayerTest, TimeoutIsVtimeInTenthsWithVminZero) {
    open();
    // With VMIN 0 a read returns at the first byte or after VTIME tenths of a second: 5 is 0.5 s,
    // 0 returns at once, 255 is 25.5 s and the most one byte holds. Going from 5 to 0 also shows
    // that an old timeout is replaced.
    for (int tenths : {5, 0, 1, 255}) {
        ASSERT_EQ(0, v24SetTimeouts(port_, tenths));
        termios tio = line_settings(pty_.slave_path());
        EXPECT_EQ(0, tio.c_cc[VMIN]) << tenths;
        EXPECT_EQ(tenths, tio.c_cc[VTIME]) << tenths;
    }
}

TEST_F(SerialLayerTest, TimeoutsOutsideOneByteAreRefusedNeverWrapped) {
    open();
    ASSERT_EQ(0, v24SetTimeouts(port_, 7));
    // Cut to one byte, 256 would become 0, 261 would become 5 and -1 would become 255. None of the
    // five values wraps to 7, so a wrapped store cannot pass for the kept timeout.
    for (int tenths : {256, 261, -1, INT_MAX, INT_MIN}) {
        EXPECT_NE(0, v24SetTimeouts(port_, tenths)) << tenths;
        EXPECT_EQ(7, line_settings(pty_.slave_path()).c_cc[VTIME]) << tenths;
    }
}

TEST_F(SerialLayerTest, EveryByteArrivesAtTheOtherEndUntranslated) {
    open();
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    all += "\n\r\n";
    EXPECT_EQ(static_cast<int>(all.size()),
              v24Write(port_, reinterpret_cast<const unsigned char*>(all.data()), all.size()));
    EXPECT_EQ(all, pty_.read_exactly(all.size()));
}

TEST_F(SerialLayerTest, LongWriteIsCompletedAcrossPartialWrites) {
    open();
    // Far more than the line buffers: the write can only finish in parts,
    // as the other end drains it.
    std::string data(256 * 1024, '\0');
    // The pattern runs from 'A' to 'W' and repeats every 23 bytes. As 23 divides no power of two,
    // a lost or repeated block of such a size shifts what follows and the comparison fails.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 23);
    std::string received;
    // The reader has to run alongside the write: with nobody draining the line, the 262144 bytes
    // could not all go out.
    std::thread reader([&] { received = pty_.read_exactly(data.size(), 20000); });
    int written = v24Write(port_, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    reader.join();
    EXPECT_EQ(static_cast<int>(data.size()), written);
    EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size() << " bytes";
}

// An installed handler is what makes the signal interrupt the call: ignored, SIGUSR1 would have no
// effect, and by default it would end the process.
extern "C" void ignore_signal(int) {}

TEST_F(SerialLayerTest, InterruptedWritesStillDeliverEveryByteOnce) {
    open(V24_XON_XOFF);
    // A handler without SA_RESTART makes a blocked write(2) fail with EINTR.
    struct sigaction sa {
    }, old{};
    sa.sa_handler = ignore_signal;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(0, sigaction(SIGUSR1, &sa, &old));

    std::string data(128 * 1024, '\0');
    // Steps of 7 give 0, 7, 14 and so on to 252, then 3; since 7 is odd, each run of 256 bytes
    // holds every byte value once, 0x11 and 0x13 included.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    int written = 0;
    std::thread writer(
        [&] { written = v24Write(port_, reinterpret_cast<const unsigned char*>(data.data()), data.size()); });
    // Once the first bytes arrive the writer is in its write and soon blocked
    // on the full line; interrupt it while draining in small steps.
    std::string received = pty_.read_exactly(1);
    // At most 64 steps of 1024 bytes follow the first byte, so at least 65535 of the 131072 bytes
    // are left for the final read. The writer is not joined until after that, which keeps its
    // handle valid for pthread_kill.
    for (int i = 0; i < 64 && received.size() < data.size(); ++i) {
        pthread_kill(writer.native_handle(), SIGUSR1);
        received += pty_.read_exactly(std::min<std::size_t>(1024, data.size() - received.size()));
    }
    received += pty_.read_exactly(data.size() - received.size(), 20000);
    writer.join();
    // Restored after the join, because a SIGUSR1 still pending for the writer could end the
    // process under the earlier action.
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(static_cast<int>(data.size()), written);
    EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size() << " bytes";
}

TEST_F(SerialLayerTest, ReadGivesWhatArrivedAndZeroAfterTheTimeout) {
    open();
    ASSERT_EQ(0, v24SetTimeouts(port_, 5));
    // The explicit length is needed: built from the bare literal, the string would end at the
    // leading zero byte and be empty.
    ASSERT_TRUE(pty_.write(std::string("\x00\x42", 2)));
    // The 0xEE filling differs from both sent bytes, so a 0x00 in buf[0] must have been stored by
    // the read.
    unsigned char buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(1, v24Read(port_, buf, 1));
    EXPECT_EQ(0x00, buf[0]);
    EXPECT_EQ(1, v24Read(port_, buf, 1));
    EXPECT_EQ(0x42, buf[0]);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, v24Read(port_, buf, 1));
    // Five tenths are 500 ms; the bound of 450 ms leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
}

TEST_F(SerialLayerTest, ModemLinesOfAPseudoTerminalCannotBeReadSoAPollerStops) {
    open();
    int state = 12345;
    EXPECT_NE(0, v24GetDSR(port_, &state));
    EXPECT_NE(0, v24GetCTS(port_, &state));
    EXPECT_EQ(12345, state);  // nothing invented
}

TEST_F(SerialLayerTest, WriteAfterTheOtherEndHungUpFails) {
    open();
    pty_.close_master();
    const unsigned char data[] = {0x1B, 0x40};
    EXPECT_EQ(-1, v24Write(port_, data, sizeof data));
    unsigned char buf[1];
    EXPECT_LE(v24Read(port_, buf, 1), 0);  // and reading neither blocks nor invents a byte
}

TEST_F(SerialLayerTest, FlushesSucceedAndCloseHangsUpTheLine) {
    open();
    EXPECT_EQ(0, v24FlushRxQueue(port_));
    EXPECT_EQ(0, v24FlushTxQueue(port_));
    // The master sees a hang-up only when the last slave descriptor is gone, so the fixture's own
    // must close first; the wait at the end then succeeds only if v24ClosePort released the
    // port's.
    pty_.close_own_slave();
    EXPECT_EQ(0, v24ClosePort(port_));
    port_ = nullptr;
    EXPECT_TRUE(pty_.wait_for_hangup());
}

// A line whose other end hung up holds nothing to discard: its flushes
// succeed, so that a port on it can still be given back.
TEST_F(SerialLayerTest, FlushesOfAHungUpLineSucceedAndItCloses) {
    const unsigned int synchronous_or_not[] = {V24_XON_XOFF | V24_SYNC, V24_XON_XOFF};
    for (unsigned int flags : synchronous_or_not) {
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok());
        v24_port_t* port = v24OpenPort(pty.slave_path().c_str(), flags);
        ASSERT_NE(nullptr, port);
        pty.close_master();
        EXPECT_EQ(0, v24FlushRxQueue(port)) << flags;
        EXPECT_EQ(0, v24FlushTxQueue(port)) << flags;
        EXPECT_EQ(0, v24ClosePort(port)) << flags;
    }
}

// A synchronous port's written bytes have left; they are the other end's to
// read, even when it reads them only after the flush and the close.
TEST_F(SerialLayerTest, TransmitFlushAndCloseLoseNothingTheOtherEndHasNotReadYet) {
    open();
    const unsigned char data[] = {0x1B, 0x69, 0x03};
    ASSERT_EQ(3, v24Write(port_, data, sizeof data));
    EXPECT_EQ(0, v24FlushRxQueue(port_));
    EXPECT_EQ(0, v24FlushTxQueue(port_));
    EXPECT_EQ(0, v24ClosePort(port_));
    port_ = nullptr;
    // Nothing is read from the master until the port is closed, so bytes thrown away by either
    // flush or by the close would be missing here.
    EXPECT_EQ(std::string("\x1B\x69\x03"), pty_.read_exactly(3));
}

TEST_F(SerialLayerTest, ReceiveFlushDiscardsWhatArrivedBefore) {
    open();
    ASSERT_EQ(0, v24SetTimeouts(port_, 1));
    ASSERT_TRUE(pty_.write("Xstale"));
    // The line takes in one write of the other end at once: once its first
    // byte can be read, the rest is waiting too.
    unsigned char buf[8] = {0};
    // Reading the X first proves that the data has arrived; a flush made too early would find an
    // empty queue, and "stale" would come in afterwards.
    ASSERT_EQ(1, v24Read(port_, buf, 1));
    EXPECT_EQ('X', buf[0]);
    EXPECT_EQ(0, v24FlushRxQueue(port_));
    // There is room for eight bytes: had the flush done nothing, this would return the five of
    // "stale".
    EXPECT_EQ(0, v24Read(port_, buf, sizeof buf));
}

TEST(SerialLayerBadInput, RefusesWhatIsNotAnOpenTerminal) {
    EXPECT_EQ(nullptr, v24OpenPort(nullptr, V24_STANDARD));
    EXPECT_EQ(nullptr, v24OpenPort("/nonexistent/ttyS0", V24_STANDARD));
    EXPECT_EQ(nullptr, v24OpenPort("/dev/null", V24_STANDARD));  // not a terminal
    unsigned char b = 0;
    int state = 0;
    EXPECT_EQ(-1, v24Write(nullptr, &b, 1));
    EXPECT_EQ(-1, v24Read(nullptr, &b, 1));
    EXPECT_NE(0, v24SetParameters(nullptr, V24_B9600, V24_8BIT, V24_NONE));
    EXPECT_NE(0, v24SetTimeouts(nullptr, 5));
    EXPECT_NE(0, v24FlushRxQueue(nullptr));
    EXPECT_NE(0, v24FlushTxQueue(nullptr));
    EXPECT_NE(0, v24ClosePort(nullptr));
    EXPECT_NE(0, v24GetDSR(nullptr, &state));
    EXPECT_NE(0, v24GetCTS(nullptr, &state));
}

TEST_F(SerialLayerTest, NullBuffersAreRefused) {
    open();
    EXPECT_EQ(-1, v24Write(port_, nullptr, 3));
    // A null buffer is refused only when bytes are wanted from it: length 3 gives -1, while length
    // 0 writes nothing and gives 0.
    EXPECT_EQ(0, v24Write(port_, nullptr, 0));
    EXPECT_EQ(-1, v24Read(port_, nullptr, 1));
    EXPECT_NE(0, v24GetDSR(port_, nullptr));
}

}  // namespace
