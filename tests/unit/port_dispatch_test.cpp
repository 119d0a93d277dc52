// Choosing the link from the device name, and routing every call to it.
#include <gtest/gtest.h>

#include "driver_fixture.h"

namespace {

using quenda_test::DriverTest;

struct NameCase {
    const char* name;
    int port_kind;
    int result;
};

class PortKindTest : public DriverTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PortKindTest, NameChoosesTheLink) {
    fake::v24().open_fails = true;  // so that a serial name fails in the link (-3)
    fake::ieee1284().port_files = {"/dev/parport0"};
    const NameCase& c = GetParam();
    EXPECT_EQ(c.result, Tarv_OpenPort(const_cast<char*>(c.name)));
    EXPECT_EQ(c.port_kind, Tarv_PortType);
}

INSTANTIATE_TEST_SUITE_P(Names, PortKindTest,
                         ::testing::Values(NameCase{"/dev/ttyUSB0", -1, -4}, NameCase{"", -1, -4},
                                           NameCase{"COM1", -1, -4}, NameCase{"/dev/lp0", -1, -4},
                                           NameCase{"/DEV/TTYS0", 1, -3}, NameCase{"/Dev/Parport0", 0, -2},
                                           NameCase{"/dev/parport", 0, -2}, NameCase{"/dev/parport0", 0, 0},
                                           NameCase{"/dev/ttyusb1", -1, -4}, NameCase{"/dev/ttyS", 1, -3},
                                           NameCase{"/dev/tty", -1, -4}));

}  // namespace
