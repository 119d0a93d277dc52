// The PDF417 operation, as it reaches the link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using quenda_test::bytes;
using quenda_test::DriverTest;
using quenda_test::hex;

using Pdf417Op = int (*)(int, int, int, int, char*);

// The operations take a non-const char*, so the text is copied into a writable, zero-terminated
// buffer. The copy dies on return, which is fine as long as the operation has finished with the
// text by then. A zero inside the text would end it early, so that test calls the operation
// directly.
int call(Pdf417Op op, int ecc, int height, int width, int columns, const std::string& text) {
    std::string copy = text;
    return op(ecc, height, width, columns, copy.data());
}

// One exported name of the operation; the label becomes the suffix of the test name.
struct Name {
    const char* label;
    Pdf417Op op;
};
const Name kNames[] = {{"ImprimeCodigoBarrasPDF417", ImprimeCodigoBarrasPDF417},
                       {"Print_PDF417_Barcode", Print_PDF417_Barcode}};

class Pdf417NameTest : public DriverTest, public ::testing::WithParamInterface<Name> {};

TEST_P(Pdf417NameTest, SendsTheCommandSixParameterBytesAndTheData) {
    open_serial();
    EXPECT_EQ(1, call(GetParam().op, 2, 3, 2, 0, "ABC"));
    // The second piece holds the four arguments in call order, then the length 3 as two bytes, low
    // byte first.
    EXPECT_EQ((std::vector<std::string>{"1D 6B 80", "02 03 02 00 03 00", "41 42 43"}), hex(written()));
}

TEST_P(Pdf417NameTest, NoPortGivesZeroWhateverTheArguments) {
    EXPECT_EQ(0, call(GetParam().op, 2, 3, 2, 0, "ABC"));
    // All four arguments are out of range here, and the text is null in the next call. Both still
    // give 0 and not -2, so the port has to be checked before anything else.
    EXPECT_EQ(0, call(GetParam().op, -1, 9, 0, 31, "ABC"));
    EXPECT_EQ(0, GetParam().op(2, 3, 2, 0, nullptr));
    EXPECT_TRUE(fake::v24().written.empty());
    EXPECT_TRUE(fake::ieee1284().written.empty());
}

INSTANTIATE_TEST_SUITE_P(BothNames, Pdf417NameTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.label); });

// Four arguments and the result: 1 when all are in range, -2 when any is not.
struct RangeCase {
    int ecc, height, width, columns;
    int result;
};

// The accepted ranges are 0 to 8 for ecc, 1 to 8 for height, 1 to 4 for width and 0 to 30 for
// columns. The values 256 + 2 and 256 would become a valid 2 and 0 if they were cut to a byte
// before the check, and the two extremes of int must be refused like any other value.
const RangeCase kRangeCases[] = {
    {0, 1, 1, 0, 1},           {8, 8, 4, 30, 1},       {0, 8, 1, 30, 1},   {8, 1, 4, 0, 1},
    {-1, 1, 1, 0, -2},         {9, 1, 1, 0, -2},       {0, 0, 1, 0, -2},   {0, 9, 1, 0, -2},
    {0, 1, 0, 0, -2},          {0, 1, 5, 0, -2},       {0, 1, 1, -1, -2},  {0, 1, 1, 31, -2},
    {-1, 9, 0, 31, -2},        {256 + 2, 3, 2, 0, -2}, {2, 3, 2, 256, -2}, {-2147483647 - 1, 1, 1, 0, -2},
    {0, 1, 1, 2147483647, -2},
};

class Pdf417RangeTest : public DriverTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Pdf417RangeTest, BoundsAreInclusiveAndRefusalSendsNothing) {
    const RangeCase& c = GetParam();
    open_serial();
    EXPECT_EQ(c.result, call(ImprimeCodigoBarrasPDF417, c.ecc, c.height, c.width, c.columns, "Z"));
    if (c.result == 1) {
        // The parameter block is built from the case itself; the trailing 1, 0 is the length of
        // "Z", whose byte is 5A.
        EXPECT_EQ((std::vector<std::string>{"1D 6B 80",
                                            hex(bytes({c.ecc, c.height, c.width, c.columns, 1, 0})), "5A"}),
                  hex(written()));
    } else {
        EXPECT_TRUE(written().empty()) << hex(wire());
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Pdf417RangeTest, ::testing::ValuesIn(kRangeCases));

// A text length and the two bytes that must announce it: 300 is 0x012C, so "2C 01".
struct LengthCase {
    std::size_t length;
    const char* length_bytes;
};

class Pdf417LengthTest : public DriverTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(Pdf417LengthTest, BlockCarriesTheLengthLowByteFirst) {
    const LengthCase& c = GetParam();
    open_serial();
    std::string text;
    // The bytes run from 0x01 to 0xFF and start over, never giving a zero that would end the text.
    // The period of 255 does not divide 256, so a block of 256 bytes lost or repeated in the
    // middle shifts the pattern and is noticed.
    for (std::size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>(0x01 + i % 0xFF));
    EXPECT_EQ(1, call(Print_PDF417_Barcode, 1, 2, 3, 4, text));
    // Three pieces are expected even for length 0, where the last one is empty.
    ASSERT_EQ(3u, written().size());
    EXPECT_EQ("1D 6B 80", hex(written()[0]));
    EXPECT_EQ(std::string("01 02 03 04 ") + c.length_bytes, hex(written()[1]));
    // Compared with == inside EXPECT_TRUE so that a failure does not print up to 65,535 raw bytes.
    EXPECT_TRUE(written()[2] == text) << "the text went out changed or cut";
}

// The steps from 255 to 256 and up to 65535 check the carry into the high byte and the largest
// length that two bytes can hold.
INSTANTIATE_TEST_SUITE_P(Lengths, Pdf417LengthTest,
                         ::testing::Values(LengthCase{0, "00 00"}, LengthCase{3, "03 00"},
                                           LengthCase{255, "FF 00"}, LengthCase{256, "00 01"},
                                           LengthCase{300, "2C 01"}, LengthCase{65535, "FF FF"}));

using Pdf417Test = DriverTest;

TEST_F(Pdf417Test, HighBytesAreSentUnchanged) {
    open_serial();
    std::string text;
    // These values are negative where char is signed, so a sign extension on the way would show.
    // There are 128 of them, hence the length bytes "80 00".
    for (int value = 0x80; value <= 0xFF; ++value) text.push_back(static_cast<char>(value));
    EXPECT_EQ(1, call(ImprimeCodigoBarrasPDF417, 0, 1, 1, 0, text));
    EXPECT_EQ("00 01 01 00 80 00", hex(written().at(1)));
    EXPECT_EQ(hex(text), hex(written().at(2)));
}

TEST_F(Pdf417Test, TextEndsAtItsFirstZero) {
    open_serial();
    // The explicit size of 5 keeps the zero and the "CD" behind it in the buffer. Only the 2 bytes
    // before the zero may be counted and sent.
    std::string buffer("AB\0CD", 5);
    EXPECT_EQ(1, ImprimeCodigoBarrasPDF417(0, 1, 1, 0, buffer.data()));
    EXPECT_EQ((std::vector<std::string>{"1D 6B 80", "00 01 01 00 02 00", "41 42"}), hex(written()));
}

TEST_F(Pdf417Test, NothingFollowsTheTextWhenWaitingIsOn) {
    open_serial();
    ASSERT_EQ(1, HabilitaEsperaImpressao(1));
    EXPECT_EQ(1, call(ImprimeCodigoBarrasPDF417, 0, 1, 1, 0, "A"));
    // The whole stream is compared, so any byte added after the text because of the wait setting
    // would fail the test.
    EXPECT_EQ("1D 6B 80 00 01 01 00 01 00 41", hex(wire()));
}

// Two length bytes cannot describe 65,536 bytes or more.
TEST_F(Pdf417Test, TextTooLongForTheLengthBytesIsRefused) {
    open_serial();
    // Cut to two bytes, a length of 65536 would read as 0, and the printer would take the text
    // that follows for something else.
    EXPECT_EQ(-2, call(ImprimeCodigoBarrasPDF417, 2, 3, 2, 0, std::string(65536, 'A')));
    EXPECT_EQ(-2, call(Print_PDF417_Barcode, 2, 3, 2, 0, std::string(200000, 'A')));
    EXPECT_TRUE(written().empty());
}

// Refused without reading past the 65,536th byte: there is no terminator.
TEST_F(Pdf417Test, OverlongTextIsNotReadToItsEnd) {
    open_serial();
    // Exactly 65,536 bytes with no zero among them, so a plain strlen would run off the end. An
    // acceptable text has its terminator within these bytes, so the search never needs to go
    // further.
    std::vector<char> unterminated(65536, 'A');
    EXPECT_EQ(-2, ImprimeCodigoBarrasPDF417(2, 3, 2, 0, unterminated.data()));
    EXPECT_TRUE(written().empty());
}

TEST_F(Pdf417Test, NullTextIsRefused) {
    open_serial();
    // With a port open a null text is a bad argument and gives -2; without one the same call gives
    // 0.
    EXPECT_EQ(-2, ImprimeCodigoBarrasPDF417(2, 3, 2, 0, nullptr));
    EXPECT_TRUE(written().empty());
}

TEST_F(Pdf417Test, BarcodeLayoutPlaysNoPart) {
    open_serial();
    // Set directly in the library's global. The expected bytes are the same as in the test with
    // the default layout, so the setting must neither change a parameter nor add a command.
    Tarv_BarWidth = 7;
    EXPECT_EQ(1, call(ImprimeCodigoBarrasPDF417, 2, 3, 2, 0, "ABC"));
    EXPECT_EQ("1D 6B 80 02 03 02 00 03 00 41 42 43", hex(wire()));
}

}  // namespace
