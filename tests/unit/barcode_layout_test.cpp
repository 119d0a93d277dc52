// The barcode layout operation, under both its names and over both links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using quenda_test::bytes;
using quenda_test::DriverTest;
using quenda_test::hex;

using LayoutOp = int (*)(int, int, int, int, int);

// One exported name of the operation; the label also becomes part of the test's name.
struct Name {
    const char* label;
    LayoutOp op;
};
const Name kNames[] = {{"ConfiguraCodigoBarras", ConfiguraCodigoBarras},
                       {"ConfigureBarcode", ConfigureBarcode}};

// The pieces of the layout sequence for five accepted values.
std::vector<std::string> layout_pieces(int height, int width_byte, int position, int font, int low,
                                       int high) {
    return {bytes({0x1D, 0x68}),       bytes({height}),   bytes({0x1D, 0x77}), bytes({width_byte}),
            bytes({0x1D, 0x48}),       bytes({position}), bytes({0x1D, 0x66}), bytes({font}),
            bytes({0x1D, 0x6B, 0x84}), bytes({low}),      bytes({high})};
}

// Runs for each pairing of a name with a link, four in all; true selects the parallel link.
class LayoutNameTest : public DriverTest, public ::testing::WithParamInterface<std::tuple<Name, bool>> {};

TEST_P(LayoutNameTest, LayoutIs17BytesIn11WritesAndResetsTheBarWidth) {
    const auto& [name, parallel] = GetParam();
    parallel ? open_parallel() : open_serial();
    // Starts from a width other than 1, so the 1 found at the end must come from the call.
    Tarv_BarWidth = 2;
    // Height 162 is A2, width 1 goes out as 03, and margin 300 is 1 * 256 + 44, sent low byte
    // first as 2C 01.
    EXPECT_EQ(1, name.op(162, 1, 2, 0, 300));
    // Compares the split into writes, and the next line the joined bytes. Five command prefixes
    // and six values make 11 writes; the prefixes take 4 * 2 + 3 bytes and the values 6, which
    // gives 17.
    EXPECT_EQ(hex(layout_pieces(0xA2, 0x03, 0x02, 0x00, 0x2C, 0x01)), hex(written()));
    EXPECT_EQ("1D 68 A2 1D 77 03 1D 48 02 1D 66 00 1D 6B 84 2C 01", hex(wire()));
    EXPECT_EQ(1, Tarv_BarWidth);
}

INSTANTIATE_TEST_SUITE_P(BothNames, LayoutNameTest,
                         ::testing::Combine(::testing::ValuesIn(kNames), ::testing::Bool()),
                         [](const auto& info) {
                             // Yields names such as ConfigureBarcode_parallel; gtest wants them
                             // unique and made of letters, digits and underscores.
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_parallel" : "_serial");
                         });

// Arguments of one call and what must come of it. Widths 0, 1 and 2 go out as 02, 03 and 04, and
// margin 575 as 3F 02, since 2 * 256 + 63 = 575. Refused rows have result -2 and an empty wire
// text.
struct RangeCase {
    int height, width, position, font, margin;
    int result;
    const char* wire;  // what an accepted call sends
};

// Each bound accepted, each bound +/- 1 refused; the bar width starts at 1.
const RangeCase kRangeCases[] = {
    {1, 1, 0, 0, 0, 1, "1D 68 01 1D 77 03 1D 48 00 1D 66 00 1D 6B 84 00 00"},
    {255, 1, 0, 0, 0, 1, "1D 68 FF 1D 77 03 1D 48 00 1D 66 00 1D 6B 84 00 00"},
    {0, 1, 0, 0, 0, -2, ""},
    {256, 1, 0, 0, 0, -2, ""},
    {-1, 1, 0, 0, 0, -2, ""},
    {10, 0, 0, 0, 0, 1, "1D 68 0A 1D 77 02 1D 48 00 1D 66 00 1D 6B 84 00 00"},
    {10, 2, 0, 0, 0, 1, "1D 68 0A 1D 77 04 1D 48 00 1D 66 00 1D 6B 84 00 00"},
    {10, -1, 0, 0, 0, -2, ""},
    {10, 3, 0, 0, 0, -2, ""},
    {10, 1, 3, 0, 0, 1, "1D 68 0A 1D 77 03 1D 48 03 1D 66 00 1D 6B 84 00 00"},
    {10, 1, -1, 0, 0, -2, ""},
    {10, 1, 4, 0, 0, -2, ""},
    {10, 1, 0, 1, 0, 1, "1D 68 0A 1D 77 03 1D 48 00 1D 66 01 1D 6B 84 00 00"},
    {10, 1, 0, -1, 0, -2, ""},
    {10, 1, 0, 2, 0, -2, ""},
    {10, 1, 0, 0, 255, 1, "1D 68 0A 1D 77 03 1D 48 00 1D 66 00 1D 6B 84 FF 00"},
    {10, 1, 0, 0, 256, 1, "1D 68 0A 1D 77 03 1D 48 00 1D 66 00 1D 6B 84 00 01"},
    {10, 1, 0, 0, 575, 1, "1D 68 0A 1D 77 03 1D 48 00 1D 66 00 1D 6B 84 3F 02"},
    {10, 1, 0, 0, 576, -2, ""},
    {10, 1, 0, 0, -1, -2, ""},
    // A valid width with a later argument out of range stores nothing.
    {10, 0, 0, 2, 0, -2, ""},
    {10, 2, 0, 0, 576, -2, ""},
    {10, 0, 4, 0, 0, -2, ""},
    // Every argument out of range at once, and the extremes of int.
    {0, 3, 4, 2, 576, -2, ""},
    {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2, ""},
    {2147483647, 2147483647, 2147483647, 2147483647, 2147483647, -2, ""},
};

class LayoutRangeTest : public DriverTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(LayoutRangeTest, BoundsAreInclusiveAndRefusalStoresAndSendsNothing) {
    const RangeCase& c = GetParam();
    open_serial();
    EXPECT_EQ(c.result, ConfiguraCodigoBarras(c.height, c.width, c.position, c.font, c.margin));
    // For a refused row this also proves that no prefix was sent before the bad argument was
    // found.
    EXPECT_EQ(c.wire, hex(wire()));
    if (c.result == 1) {
        EXPECT_EQ(11u, written().size());
        EXPECT_EQ(c.width, Tarv_BarWidth);
    } else {
        // Rows with width 0 or 2 and a bad later argument would show here if the width were stored
        // before all checks were done.
        EXPECT_EQ(1, Tarv_BarWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, LayoutRangeTest, ::testing::ValuesIn(kRangeCases));

using LayoutTest = DriverTest;

TEST_F(LayoutTest, NoPortGivesZeroBeforeAnyCheck) {
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.label);
        Tarv_BarWidth = 2;
        // These arguments are out of range, so 0 instead of -2 shows that the port is tested
        // first.
        EXPECT_EQ(0, name.op(0, 7, -1, 9, 1000));
        // Now every argument is valid, and width 0 would replace the stored 2 if the call got as
        // far as storing it.
        EXPECT_EQ(0, name.op(162, 0, 2, 0, 300));
        EXPECT_EQ(2, Tarv_BarWidth);
        EXPECT_TRUE(fake::v24().written.empty());
        EXPECT_TRUE(fake::ieee1284().written.empty());
    }
}

TEST_F(LayoutTest, RefusedArgumentKeepsAnEarlierStoredWidth) {
    open_serial();
    ASSERT_EQ(1, ConfigureBarcode(50, 2, 0, 0, 0));
    ASSERT_EQ(2, Tarv_BarWidth);
    // Width 0 is valid in itself; font 2 is what gets the call refused.
    EXPECT_EQ(-2, ConfigureBarcode(50, 0, 2, 2, 0));
    EXPECT_EQ(2, Tarv_BarWidth);
}

TEST_F(LayoutTest, WidthSurvivesClosingAndReopening) {
    open_serial();
    // Width 0 differs from the starting value 1, so a reset on close or open would be noticed.
    ASSERT_EQ(1, ConfiguraCodigoBarras(50, 0, 0, 0, 0));
    ASSERT_EQ(1, FechaPorta());
    open_serial();
    EXPECT_EQ(0, Tarv_BarWidth);
}

// The k-th of the eleven writes refused: the first k pieces went out (the
// refused one included), nothing after it, and the width was already stored.
TEST_F(LayoutTest, FailureAtEveryWrite) {
    const std::vector<std::string> all = layout_pieces(0xA2, 0x04, 0x02, 0x00, 0x2C, 0x01);
    for (int k = 1; k <= 11; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " refused");
        // Each turn needs a fresh library, because the previous one left width 2 stored and a
        // write failure scripted.
        quenda_test::reset_library();
        open_serial();
        fail_write(k);
        EXPECT_EQ(0, ConfigureBarcode(162, 2, 2, 0, 300));
        // For k = 3 the expected pieces are 1D 68, A2 and 1D 77.
        EXPECT_EQ(hex(std::vector<std::string>(all.begin(), all.begin() + k)), hex(written()));
        // Holds even for k = 1, so the width is stored whether or not the first write succeeds.
        EXPECT_EQ(2, Tarv_BarWidth);
    }
}

}  // namespace
