// The twelve linear barcode operations, as they reach the link.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::bytes;
using quenda_test::c_text;
using quenda_test::DriverTest;
using quenda_test::hex;

using TextOp = int (*)(char*);

// The terminated form sends the text and then a zero byte; the counted form sends one length byte
// and then the text.
enum class Form { kTerminated, kCounted };

// These strings must stay above kSymbologies, which builds its allowed sets from them when the
// test program starts.
const std::string kDigitChars = "0123456789";
const std::string kUpperChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLowerChars = "abcdefghijklmnopqrstuvwxyz";

// What each symbology accepts, written out from its rules as plain lists.
struct Symbology {
    const char* name;
    TextOp core;
    TextOp twin;
    int number;           // the byte after GS k
    // When this is not 0 the bounds below are unused, and a shorter text is refused as well as a
    // longer one.
    int exact;            // fixed length, or 0
    // Indexed with the stored bar width: for ITF, width 0 allows 30 characters, width 1 allows 20
    // and width 2 allows 14.
    int bound[3];         // longest text for bar width 0, 1, 2 when not fixed
    std::string allowed;  // every allowed byte, unless seven_bit
    bool seven_bit;       // every byte 01..7F allowed
    // When set, a text that mixes upper and lower case letters is refused, though each letter
    // alone is allowed.
    bool case_check;
    Form form;
};

// Each row is one symbology with both its names. ISBN repeats its bound of 19 because its limit
// does not depend on the bar width.
const Symbology kSymbologies[] = {
    {"UPCA",
     ImprimeCodigoBarrasUPCA,
     Print_UPCA_Barcode,
     0x00,
     11,
     {},
     kDigitChars,
     false,
     false,
     Form::kTerminated},
    {"UPCE",
     ImprimeCodigoBarrasUPCE,
     Print_UPCE_Barcode,
     0x01,
     6,
     {},
     kDigitChars,
     false,
     false,
     Form::kTerminated},
    {"EAN13",
     ImprimeCodigoBarrasEAN13,
     Print_EAN13_Barcode,
     0x02,
     12,
     {},
     kDigitChars,
     false,
     false,
     Form::kTerminated},
    {"EAN8",
     ImprimeCodigoBarrasEAN8,
     Print_EAN8_Barcode,
     0x03,
     7,
     {},
     kDigitChars,
     false,
     false,
     Form::kTerminated},
    {"CODE39",
     ImprimeCodigoBarrasCODE39,
     Print_CODE39_Barcode,
     0x04,
     0,
     {15, 9, 6},
     kDigitChars + kUpperChars + kLowerChars + " $%+-./",
     false,
     true,
     Form::kTerminated},
    {"ITF",
     ImprimeCodigoBarrasITF,
     Print_ITF_Barcode,
     0x05,
     0,
     {30, 20, 14},
     kDigitChars,
     false,
     false,
     Form::kTerminated},
    {"CODABAR",
     ImprimeCodigoBarrasCODABAR,
     Print_CODABAR_Barcode,
     0x06,
     0,
     {20, 12, 8},
     kDigitChars + "$+-./:ABCDabcd",
     false,
     true,
     Form::kTerminated},
    {"CODE93",
     ImprimeCodigoBarrasCODE93,
     Print_CODE93_Barcode,
     0x48,
     0,
     {15, 9, 6},
     "",
     true,
     false,
     Form::kCounted},
    {"CODE128",
     ImprimeCodigoBarrasCODE128,
     Print_CODE128_Barcode,
     0x49,
     0,
     {42, 28, 16},
     "",
     true,
     false,
     Form::kCounted},
    {"ISBN",
     ImprimeCodigoBarrasISBN,
     Print_ISBN_Barcode,
     0x15,
     0,
     {19, 19, 19},
     kDigitChars + "- X",
     false,
     false,
     Form::kTerminated},
    {"MSI",
     ImprimeCodigoBarrasMSI,
     Print_MSI_Barcode,
     0x16,
     0,
     {16, 10, 7},
     kDigitChars,
     false,
     false,
     Form::kTerminated},
    {"PLESSEY",
     ImprimeCodigoBarrasPLESSEY,
     Print_PLESSEY_Barcode,
     0x17,
     0,
     {13, 7, 4},
     kDigitChars + "ABCDEFabcdef",
     false,
     true,
     Form::kTerminated},
};

// gtest finds this by its name and argument type and uses it in messages, which then show the
// symbology's name instead of the whole struct.
void PrintTo(const Symbology& s, std::ostream* os) { *os << s.name; }

// Takes an unsigned char because 80..FF would be negative in a signed char and fail the comparison
// for the wrong reason. Zero is left out, as it ends the text.
bool allows(const Symbology& s, unsigned char c) {
    if (s.seven_bit) return c >= 0x01 && c <= 0x7F;
    return s.allowed.find(static_cast<char>(c)) != std::string::npos;
}

// Digits (allowed everywhere) of the given length.
std::string digits(std::size_t length) {
    // digits(12) gives 012345678901.
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<char>('0' + i % 10));
    return out;
}

// The pieces a text must go out as.
std::vector<std::string> pieces_for(const Symbology& s, const std::string& text) {
    const std::string command = bytes({0x1D, 0x6B, s.number});
    // "ABC" as CODE128 becomes 1D 6B 49, then 03, then 41 42 43. The count is one byte, so callers
    // pass at most 255 characters.
    if (s.form == Form::kCounted) return {command, bytes({static_cast<int>(text.size())}), text};
    return {command, text, bytes({0x00})};
}

int call(TextOp op, const std::string& text) {
    // The copy gives the operation writable memory ended by a zero. A zero inside the text would
    // end it early.
    std::string copy = text;  // the operation takes a char*
    return op(copy.data());
}

class SymbologyTest : public DriverTest, public ::testing::WithParamInterface<Symbology> {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        open_serial();
    }
    // Clears the serial fake only, which is the link that SetUp opens.
    void forget_writes() { fake::v24().written.clear(); }
    // A valid text: the fixed length, or a short one.
    std::string valid_text() const {
        const Symbology& s = GetParam();
        // Three digits fit even the tightest bound in the table, the 4 of PLESSEY at width 2.
        return digits(s.exact != 0 ? static_cast<std::size_t>(s.exact) : 3);
    }
};

TEST_P(SymbologyTest, BothNamesSendTheCommandAndTheTextInTheirForm) {
    const Symbology& s = GetParam();
    for (TextOp op : {s.core, s.twin}) {
        forget_writes();
        EXPECT_EQ(1, call(op, valid_text()));
        EXPECT_EQ(hex(pieces_for(s, valid_text())), hex(written()));
    }
}

TEST_P(SymbologyTest, NoPortGivesZeroEvenForABrokenText) {
    const Symbology& s = GetParam();
    // SetUp has opened the port, so it must be closed first.
    ASSERT_EQ(1, FechaPorta());
    forget_writes();
    EXPECT_EQ(0, call(s.core, valid_text()));
    // Byte 80 is allowed in no symbology, so 0 instead of -2 shows that the port is tested before
    // the text.
    EXPECT_EQ(0, call(s.twin, "\x80?"));
    EXPECT_TRUE(written().empty()) << hex(wire());
}

TEST_P(SymbologyTest, LengthBoundsForEveryBarWidth) {
    const Symbology& s = GetParam();
    for (int width = 0; width <= 2; ++width) {
        SCOPED_TRACE("bar width " + std::to_string(width));
        // Sets the driver's variable directly, which spares a layout call whose bytes would mix
        // with the ones under test.
        Tarv_BarWidth = width;
        const std::size_t longest = static_cast<std::size_t>(s.exact != 0 ? s.exact : s.bound[width]);
        forget_writes();
        EXPECT_EQ(1, call(s.core, digits(longest)));
        EXPECT_EQ(hex(pieces_for(s, digits(longest))), hex(written()));
        forget_writes();
        // For MSI at width 1 the ten digits above pass and these eleven are refused.
        EXPECT_EQ(-2, call(s.core, digits(longest + 1)));
        EXPECT_EQ(-2, call(s.twin, digits(longest + 1)));
        // Fixed lengths have a lower edge too: EAN8 takes 7 digits and refuses 6 as well as 8.
        if (s.exact != 0) {
            EXPECT_EQ(-2, call(s.core, digits(longest - 1)));
        }
        EXPECT_TRUE(written().empty()) << hex(wire());
    }
}

TEST_P(SymbologyTest, EmptyText) {
    const Symbology& s = GetParam();
    if (s.exact != 0) {
        EXPECT_EQ(-2, call(s.core, ""));
        EXPECT_TRUE(written().empty());
    } else {
        // Symbologies without a fixed length accept an empty text and still make all three writes,
        // one of them with no bytes in it.
        EXPECT_EQ(1, call(s.core, ""));
        // The data write is there, with a count of 0.
        EXPECT_EQ(hex(pieces_for(s, "")), hex(written()));
        ASSERT_EQ(3u, written().size());
    }
}

// All 255 non-zero byte values, each placed in an otherwise valid text.
TEST_P(SymbologyTest, EveryNonZeroByteAgainstTheAllowedSet) {
    const Symbology& s = GetParam();
    // Collects the misjudged bytes, so one failure lists them all instead of stopping at the first
    // or printing hundreds of lines.
    std::vector<std::string> wrong;
    for (int value = 0x01; value <= 0xFF; ++value) {
        std::string text = valid_text();
        // Replacing the last byte keeps the length valid, and the rest are digits, so a single
        // letter cannot break the one-case rule. Only the byte itself decides.
        text.back() = static_cast<char>(value);
        forget_writes();
        const int expected = allows(s, static_cast<unsigned char>(value)) ? 1 : -2;
        const int result = call(s.core, text);
        const std::vector<std::string> expected_pieces =
            expected == 1 ? pieces_for(s, text) : std::vector<std::string>{};
        // Also compares the writes, so a byte that is accepted but sent changed counts as wrong.
        if (result != expected || written() != expected_pieces) wrong.push_back(hex(bytes({value})));
    }
    EXPECT_TRUE(wrong.empty()) << "misjudged bytes: " << ::testing::PrintToString(wrong);
}

// A width written outside 0..2 lifts the bar-width bound only.
TEST_P(SymbologyTest, BarWidthOutsideItsRangeLiftsOnlyTheLengthBound) {
    const Symbology& s = GetParam();
    // One step beyond each end of the range and one value far outside, any of which would index
    // past a table of three bounds.
    for (int width : {3, -1, 1000}) {
        SCOPED_TRACE("bar width " + std::to_string(width));
        Tarv_BarWidth = width;
        forget_writes();
        if (s.exact != 0) {
            EXPECT_EQ(1, call(s.core, digits(s.exact)));
            EXPECT_EQ(-2, call(s.core, digits(s.exact + 1)));
        } else if (s.number == 0x15) {  // ISBN has one bound for every width
            EXPECT_EQ(1, call(s.core, digits(19)));
            EXPECT_EQ(-2, call(s.core, digits(20)));
        } else {
            // Longer than any bound; a counted text must still fit its length byte.
            const std::size_t longest = s.form == Form::kCounted ? 255 : 1000;
            forget_writes();
            EXPECT_EQ(1, call(s.core, digits(longest)));
            EXPECT_EQ(hex(pieces_for(s, digits(longest))), hex(written()));
        }
        forget_writes();
        // The bad byte completes a text of valid length, for UPCA ten digits plus one, so the
        // refusal is due to the byte and not the length.
        std::string bad_byte = digits(s.exact != 0 ? static_cast<std::size_t>(s.exact) - 1 : 5);
        bad_byte.push_back('\x80');
        EXPECT_EQ(-2, call(s.core, bad_byte));
        if (s.case_check) {
            // Two letters are within every bound, which leaves the mixed case as the only reason
            // for refusal.
            EXPECT_EQ(-2, call(s.core, "Ab"));
        }
        EXPECT_TRUE(written().empty()) << hex(wire());
    }
}

// Only a zero byte ends the text; what lies behind it is never sent.
TEST_P(SymbologyTest, TextEndsAtItsFirstZero) {
    const Symbology& s = GetParam();
    // The bytes behind the zero are refused by every symbology, so reading past the zero would
    // turn the 1 into -2.
    std::string buffer = valid_text() + std::string(1, '\0') + "\x80\x80";
    EXPECT_EQ(1, s.core(buffer.data()));
    EXPECT_EQ(hex(pieces_for(s, valid_text())), hex(written()));
}

TEST_P(SymbologyTest, NullTextIsRefused) {
    const Symbology& s = GetParam();
    // The port is open here, so -2 comes from the argument check and not from the port test.
    EXPECT_EQ(-2, s.core(nullptr));
    EXPECT_EQ(-2, s.twin(nullptr));
    EXPECT_TRUE(written().empty());
}

INSTANTIATE_TEST_SUITE_P(Symbologies, SymbologyTest, ::testing::ValuesIn(kSymbologies),
                         [](const auto& info) { return std::string(info.param.name); });

using LinearBarcodeTest = DriverTest;

TEST_F(LinearBarcodeTest, Ean8SevenDigitsGoOutEndedByAZero) {
    open_serial();
    EXPECT_EQ(1, Print_EAN8_Barcode(c_text("1234567")));
    EXPECT_EQ((std::vector<std::string>{"1D 6B 03", "31 32 33 34 35 36 37", "00"}), hex(written()));
}

TEST_F(LinearBarcodeTest, Code128GoesOutWithItsLengthFirst) {
    open_serial();
    EXPECT_EQ(1, ImprimeCodigoBarrasCODE128(c_text("ABC")));
    EXPECT_EQ((std::vector<std::string>{"1D 6B 49", "03", "41 42 43"}), hex(written()));
}

TEST_F(LinearBarcodeTest, UpcAElevenDigitsMakeFifteenBytes) {
    // The parallel link is used here, while SymbologyTest covers the serial one.
    open_parallel();
    EXPECT_EQ(1, ImprimeCodigoBarrasUPCA(c_text("03600029145")));
    // Three command bytes, eleven digits and the closing zero make fifteen.
    EXPECT_EQ("1D 6B 00 30 33 36 30 30 30 32 39 31 34 35 00", hex(wire()));
}

TEST_F(LinearBarcodeTest, ControlBytesGoOutUnchangedInTheCountedForms) {
    open_serial();
    // 0D and 7F lie within 01..7F, and the count of 4 includes them.
    EXPECT_EQ(1, Print_CODE93_Barcode(c_text("A\rB\x7F")));
    EXPECT_EQ((std::vector<std::string>{"1D 6B 48", "04", "41 0D 42 7F"}), hex(written()));
}

// A text and the result it must give in each of the three symbologies that check the case.
struct CaseCase {
    const char* text;
    int result;
};

// "Za" and "zA": Z and z are letters of their case too.
const CaseCase kCaseCases[] = {
    {"ABC", 1}, {"abc", 1}, {"A1B2", 1},  {"a1b2", 1},  {"12", 1},     {"Za", -2},
    {"Ab", -2}, {"aB", -2}, {"A12b", -2}, {"a12B", -2}, {"1aaaB", -2}, {"zA", -2},
};

TEST_F(LinearBarcodeTest, LettersOfOneCaseOnlyForCode39CodabarAndPlessey) {
    open_serial();
    // Accepted texts use only digits and the letters A to C, which all three symbologies allow.
    // Codabar and Plessey refuse Z in any case, so "Za" and "zA" test the case rule through CODE39
    // alone.
    for (TextOp op : {ImprimeCodigoBarrasCODE39, Print_CODE39_Barcode, ImprimeCodigoBarrasCODABAR,
                      Print_CODABAR_Barcode, ImprimeCodigoBarrasPLESSEY, Print_PLESSEY_Barcode}) {
        for (const CaseCase& c : kCaseCases) {
            SCOPED_TRACE(c.text);
            fake::v24().written.clear();
            EXPECT_EQ(c.result, call(op, c.text));
            // Sent as given: no case is converted.
            if (c.result == 1) {
                // Piece 1 is the text, between the command and the closing zero.
                EXPECT_EQ(hex(std::string(c.text)), hex(written().at(1)));
            } else {
                EXPECT_TRUE(written().empty());
            }
        }
    }
}

TEST_F(LinearBarcodeTest, MixedCaseIsAcceptedWhereNoCaseCheckApplies) {
    open_serial();
    EXPECT_EQ(1, ImprimeCodigoBarrasCODE128(c_text("aB")));
    EXPECT_EQ(1, ImprimeCodigoBarrasCODE93(c_text("Ab")));
}

TEST_F(LinearBarcodeTest, StoredBarWidthChangesTheBoundsFromTheNextCall) {
    open_serial();
    const std::string ten = digits(10);
    EXPECT_EQ(1, call(ImprimeCodigoBarrasMSI, ten));  // width 1: bound 10
    ASSERT_EQ(1, ConfigureBarcode(50, 2, 0, 0, 0));
    EXPECT_EQ(1, call(ImprimeCodigoBarrasITF, ten));   // bound 14
    // The same ten digits passed before the layout call raised the width from 1 to 2.
    EXPECT_EQ(-2, call(ImprimeCodigoBarrasMSI, ten));  // bound 7
}

TEST_F(LinearBarcodeTest, BarWidthIsReadAfreshEvenAfterAFailedLayout) {
    open_serial();
    fail_write(1);
    // The layout fails at its first write but has already stored width 0.
    ASSERT_EQ(0, ConfigureBarcode(50, 0, 0, 0, 0));
    // Fifteen characters are allowed only at width 0; at the starting width 1 the bound is 9 and
    // this would give -2.
    EXPECT_EQ(1, call(ImprimeCodigoBarrasCODE39, digits(15)));
}

TEST_F(LinearBarcodeTest, OddItfLengthAndIsbnStructureAreNotChecked) {
    open_serial();
    // ITF encodes digits in pairs, yet five digits are accepted.
    EXPECT_EQ(1, call(ImprimeCodigoBarrasITF, "12345"));
    EXPECT_EQ(1, call(ImprimeCodigoBarrasISBN, "X-X 00"));
    // The allowed set still applies: only the capital X is in it.
    EXPECT_EQ(-2, call(ImprimeCodigoBarrasISBN, "123x"));
}

TEST_F(LinearBarcodeTest, NoEndOfJobMarkerWhenWaitingIsOn) {
    open_serial();
    // Waiting is switched on so that any extra bytes it caused would show in the exact comparison
    // below.
    ASSERT_EQ(1, HabilitaEsperaImpressao(1));
    EXPECT_EQ(1, call(ImprimeCodigoBarrasITF, "12"));
    EXPECT_EQ("1D 6B 05 31 32 00", hex(wire()));
}

// With no bar-width bound a counted text must still fit its length byte.
TEST_F(LinearBarcodeTest, CountedTextLongerThan255IsRefused) {
    open_serial();
    // A width outside 0..2 lifts the bound; otherwise these texts would be refused long before
    // 255.
    Tarv_BarWidth = 3;
    for (TextOp op : {ImprimeCodigoBarrasCODE93, Print_CODE128_Barcode}) {
        fake::v24().written.clear();
        EXPECT_EQ(1, call(op, std::string(255, 'A')));
        EXPECT_EQ("FF", hex(written().at(1)));
        EXPECT_EQ(255u, written().at(2).size());
        fake::v24().written.clear();
        EXPECT_EQ(-2, call(op, std::string(256, 'A')));
        // Cut to one byte, 256 would become 0 and 100000 would become 160, so a check made after
        // the cut would let both through.
        EXPECT_EQ(-2, call(op, std::string(100000, 'A')));
        EXPECT_TRUE(written().empty());
    }
}

// A text longer than the longest allowed is refused without reading it to
// its end: here there is no terminator at all behind the twelfth byte.
TEST_F(LinearBarcodeTest, OverlongTextIsNotReadToItsEnd) {
    open_serial();
    // UPCA takes 11 digits, so a twelfth non-zero byte already decides the refusal, and a
    // thirteenth read would leave the vector.
    std::vector<char> unterminated(12, '1');
    EXPECT_EQ(-2, ImprimeCodigoBarrasUPCA(unterminated.data()));
    // CODE39 allows 15 characters at most, and 9 at the starting width 1, so the refusal is
    // decided within these 16 bytes.
    std::vector<char> also_unterminated(16, 'A');
    EXPECT_EQ(-2, ImprimeCodigoBarrasCODE39(also_unterminated.data()));
    EXPECT_TRUE(written().empty());
}

}  // namespace
