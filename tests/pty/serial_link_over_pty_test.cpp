// The serial link over the real serial layer, with a pseudo-terminal playing
// the printer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "c_text.h"
#include "pseudo_terminal.h"
#include "quenda.h"

namespace {

using quenda_test::c_text;
using quenda_test::PseudoTerminal;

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

// The printer's byte is put on the line first: the receive queue is not
// flushed, so it is the reply to the request that follows.
TEST_P(SerialLinkReplyTest, StatusRequestGoesOutAndTheReplyDecodes) {
    ASSERT_EQ(0, Tarv_OpenSerPort(slave()));
    ASSERT_TRUE(pty_.write(std::string(1, static_cast<char>(GetParam().reply))));
    EXPECT_EQ(GetParam().code, Tarv_PortSerStatus());
    EXPECT_EQ(std::string("\x05\x00", 2), pty_.read_exactly(2));
}

// 0x11 and 0x13 are left out: with XON/XOFF on, the line itself takes them.
INSTANTIATE_TEST_SUITE_P(Replies, SerialLinkReplyTest,
                         ::testing::Values(ReplyCase{0x00, 0}, ReplyCase{0x01, 24}, ReplyCase{0x0A, 32},
                                           ReplyCase{0x0C, 9}, ReplyCase{0x05, 5}, ReplyCase{0xF0, 0},
                                           ReplyCase{0x81, 24}, ReplyCase{0xFF, 32}));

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
