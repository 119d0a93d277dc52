// The serial link over the real serial layer, with a pseudo-terminal playing
// the printer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "c_text.h"
#include "pseudo_terminal.h"
#include "quenda.h"
#include "status_responder.h"

namespace {

using quenda_test::c_text;
using quenda_test::PseudoTerminal;
using quenda_test::StatusResponder;

class SerialLinkOverPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.ok());
        Tarv_SerBaudRate = 13;
    }
    void TearDown() override {
        if (Tarv_SerPort != nullptr) Tarv_CloseSerPort();
        Tarv_SerBaudRate = 13;
    }
    char* slave() { return const_cast<char*>(pty_.slave_path().c_str()); }
    termios line_settings() {
        termios tio{};
        int fd = open(pty_.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(0, tcgetattr(fd, &tio));
            close(fd);
        }
        return tio;
    }

    PseudoTerminal pty_;
};

struct RateCase {
    unsigned int bits_per_second;
    speed_t speed;
};

class SerialLinkRateTest : public SerialLinkOverPtyTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(SerialLinkRateTest, OpensAtTheStoredRateWithTheFixedLineSettings) {
    ASSERT_EQ(0, Tarv_SetSerBaud(GetParam().bits_per_second));
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    termios tio = line_settings();
    EXPECT_EQ(GetParam().speed, cfgetospeed(&tio));
    EXPECT_EQ(static_cast<tcflag_t>(CS8), tio.c_cflag & CSIZE);
    EXPECT_EQ(0u, tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_EQ(static_cast<tcflag_t>(IXON | IXOFF), tio.c_iflag & (IXON | IXOFF));
    EXPECT_EQ(0, tio.c_cc[VMIN]);
    EXPECT_EQ(5, tio.c_cc[VTIME]);
}

INSTANTIATE_TEST_SUITE_P(Rates, SerialLinkRateTest,
                         ::testing::Values(RateCase{1200, B1200}, RateCase{2400, B2400},
                                           RateCase{4800, B4800}, RateCase{9600, B9600},
                                           RateCase{19200, B19200}, RateCase{38400, B38400},
                                           RateCase{57600, B57600}, RateCase{115200, B115200}),
                         [](const auto& info) { return std::to_string(info.param.bits_per_second); });

TEST_F(SerialLinkOverPtyTest, WithoutASetRateTheLineRunsAt9600) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    termios tio = line_settings();
    EXPECT_EQ(static_cast<speed_t>(B9600), cfgetospeed(&tio));
}

TEST_F(SerialLinkOverPtyTest, WrittenBytesArriveAsTheyAre) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    char data[] = {0x1B, 0x61, 0x00, 0x0A, 0x0D, 0x03};
    ASSERT_EQ(0, Tarv_WriteSerPort(data, 6));
    EXPECT_EQ(std::string(data, 6), pty_.read_exactly(6));
}

struct ReplyCase {
    unsigned char reply;
    int code;
};

class SerialLinkReplyTest : public SerialLinkOverPtyTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(SerialLinkReplyTest, StatusRequestGoesOutAndTheReplyDecodes) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    StatusResponder printer(pty_, {{static_cast<char>(GetParam().reply), 0}});
    EXPECT_EQ(GetParam().code, Tarv_PortSerStatus());
    EXPECT_EQ(std::string("\x05\x00", 2), printer.received());
}

// 0x11 and 0x13 are left out: with XON/XOFF on, the line itself takes them.
INSTANTIATE_TEST_SUITE_P(Replies, SerialLinkReplyTest,
                         ::testing::Values(ReplyCase{0x00, 0}, ReplyCase{0x01, 24}, ReplyCase{0x0A, 32},
                                           ReplyCase{0x0C, 9}, ReplyCase{0x05, 5}, ReplyCase{0xF0, 0},
                                           ReplyCase{0x81, 24}, ReplyCase{0xFF, 32}));

// A printer that answers in order, its first reply late: that reply, which
// comes after its reading gave up, is not taken for the answer to the next
// request. It costs that one reading, and every later reading is its own
// request's.
TEST_F(SerialLinkOverPtyTest, ALateReplyCostsOneReadingOnly) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    // Paper out, 0.2 s after the 0.5 s the reading waits; then bit 0, then bit 3.
    StatusResponder printer(pty_, {{'\x02', 700}, {'\x01', 0}, {'\x08', 0}});
    EXPECT_EQ(-2, Tarv_PortSerStatus());
    EXPECT_EQ(24, Tarv_PortSerStatus());
    EXPECT_EQ(9, Tarv_PortSerStatus());
    EXPECT_EQ(std::string("\x05\x00\x05\x00\x05\x00", 6), printer.received());
}

// Root is not stopped by an exclusive terminal, so the second program runs
// as nobody.
TEST_F(SerialLinkOverPtyTest, AnotherUsersOpenIsRefusedWhileThePortIsHeldOnly) {
    ASSERT_EQ(0, chmod(pty_.slave_path().c_str(), 0666));
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    int to_child[2];
    int to_test[2];
    ASSERT_EQ(0, pipe(to_child));
    ASSERT_EQ(0, pipe(to_test));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Forked before the test opens the port: this process holds nothing.
        char step = 0;
        if (read(to_child[0], &step, 1) != 1) _exit(10);
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(11);
        const int while_held = Tarv_OpenSerPort(slave());
        if (write(to_test[1], &step, 1) != 1 || read(to_child[0], &step, 1) != 1) _exit(12);
        const int after_close = Tarv_OpenSerPort(slave());
        if (after_close == 0) Tarv_CloseSerPort();
        _exit(while_held == -3 && after_close == 0 ? 0 : 20 + (while_held == -3 ? 1 : 0));
    }
    char step = 1;
    const bool opened = Tarv_OpenSerPort(slave()) == 0;
    EXPECT_TRUE(opened);
    EXPECT_EQ(1, write(to_child[1], &step, 1));
    EXPECT_EQ(1, read(to_test[0], &step, 1));
    if (opened) {
        EXPECT_EQ(0, Tarv_CloseSerPort());
    }
    EXPECT_EQ(1, write(to_child[1], &step, 1));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    for (int fd : {to_child[0], to_child[1], to_test[0], to_test[1]}) close(fd);
    // 20: refused neither time; 21: refused while held, and after the close too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(SerialLinkOverPtyTest, NoReplyGivesMinusTwoAfterHalfASecond) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-2, Tarv_PortSerStatus());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_EQ(std::string("\x05\x00", 2), pty_.read_exactly(2));
}

// Without modem lines the first reading fails, and that ends the wait.
TEST_F(SerialLinkOverPtyTest, WaitOnALineWithoutModemLinesEnds) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    Tarv_WaitSerPrinting(0);
    Tarv_WaitSerPrinting(1);
    char probe[] = "after";
    ASSERT_EQ(0, Tarv_WriteSerPort(probe, 5));
    EXPECT_EQ("after", pty_.read_exactly(5));
}

TEST_F(SerialLinkOverPtyTest, WriteAndStatusAfterTheOtherEndHungUpFail) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    pty_.close_master();
    char data[] = "lost";
    EXPECT_EQ(-1, Tarv_WriteSerPort(data, 4));
    EXPECT_EQ(-2, Tarv_PortSerStatus());
}

// Otherwise the driver could neither close that port nor open another.
TEST_F(SerialLinkOverPtyTest, CloseAfterTheOtherEndHungUpGivesThePortBack) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    pty_.close_master();
    EXPECT_EQ(0, Tarv_CloseSerPort());
    EXPECT_EQ(nullptr, Tarv_SerPort);
}

TEST_F(SerialLinkOverPtyTest, CloseGivesTheLineBack) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    pty_.close_own_slave();
    EXPECT_EQ(0, Tarv_CloseSerPort());
    EXPECT_EQ(nullptr, Tarv_SerPort);
    EXPECT_TRUE(pty_.wait_for_hangup());
}

TEST_F(SerialLinkOverPtyTest, OpenOfSomethingThatIsNotATerminalFails) {
    EXPECT_EQ(-3, Tarv_OpenSerPort(c_text("/dev/null")));
    EXPECT_EQ(nullptr, Tarv_SerPort);
}

}  // namespace
