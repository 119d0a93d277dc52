// The text and raw-data operations, as they reach the link.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using quenda_test::hex;
using quenda_test::join;
using Pieces = std::vector<std::string>;  // one hex string per write

enum class Link { kSerial, kParallel };
// The tests loop over this list because the pieces sent must be the same on both links.
constexpr Link kLinks[] = {Link::kSerial, Link::kParallel};

// Opens the fake link (or not) and sets the waiting switch as the case asks.
class TextTest : public DriverTest {
protected:
    // The switch is set last, after the reset and the opening, so that neither step can change the
    // value the case asks for.
    void prepare(Link link, bool open, bool waiting) {
        quenda_test::reset_library();
        if (open) {
            if (link == Link::kSerial) {
                open_serial();
            } else {
                open_parallel();
            }
        }
        Tarv_WaitForPrinter = waiting ? 1 : 0;
    }

    // Nothing at all reached the fake links: no write, no status read.
    static bool links_untouched() { return fake::v24().calls.empty() && fake::ieee1284().calls.empty(); }
};

// The six writes that select plain style. They end each formatted text, and they also begin it
// when the arguments ask for letter type 1 and no styles.
const Pieces& kPlainPrefix = quenda_test::kPlainStyleWrites;

// ---- FormataTX / FormatTX ------------------------------------------------------

struct FormatCase {
    const char* name;
    bool open;
    bool waiting;
    const char* text;  // may be null
    // In the order of the function's parameters. The letter type may be 0, 1 or 2, and anything
    // else is refused. A style is on only for the value 1, and other values turn it off without an
    // error.
    short letter, italic, underline, expanded, emphasized;
    // 1 when the text was sent, 0 when no port is open, -2 when an argument is refused.
    int result;
    Pieces pieces;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTxTest : public TextTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTxTest, SendsItsPiecesUnderBothNamesOnBothLinks) {
    const FormatCase& c = GetParam();
    using Format = int (*)(char*, short, short, short, short, short);
    // Each round starts with prepare(), because the expected pieces describe everything written
    // since the reset.
    for (Link link : kLinks) {
        for (Format format : {&FormataTX, &FormatTX}) {
            prepare(link, c.open, c.waiting);
            EXPECT_EQ(c.result, format(const_cast<char*>(c.text), c.letter, c.italic, c.underline, c.expanded,
                                       c.emphasized));
            EXPECT_EQ(c.pieces, hex(written()));
            // Stricter than an empty list of pieces: a closed port or a refused argument must not
            // even cause a status read, so the checks come before any contact with the link.
            if (!c.open || c.result == -2) {
                EXPECT_TRUE(links_untouched());
            }
        }
    }
}

// Six style writes, the text, then six writes back to plain. The order is 1B 57 00, letter type,
// italic, underline, expanded, emphasized, so 1B 57 00 appears twice in each group when expanded
// is off.
const Pieces kHiInNormalLetters = {"1B 57 00", "12", "1B 35", "1B 2D 00", "1B 57 00", "1B 46", "48 69 0A",
                                   "1B 57 00", "12", "1B 35", "1B 2D 00", "1B 57 00", "1B 46"};
// With waiting on, the 03 marker comes right after the text and before the return to plain style,
// which makes 14 writes instead of 13.
const Pieces kHiCondensedEveryStyleWaiting = {"1B 57 00", "1B 0F 00", "1B 34",    "1B 2D 01", "1B 57 01",
                                              "1B 45",    "48 69 0A", "03",       "1B 57 00", "12",
                                              "1B 35",    "1B 2D 00", "1B 57 00", "1B 46"};

// The closed rows combine a closed port with a letter type of 7 or a null text and still expect 0,
// so the port is checked first. The row with a zero inside the text shows that its length is taken
// up to the first zero byte, leaving just 41.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTxTest,
    ::testing::Values(
        FormatCase{"HiInNormalLettersNoStyle", true, false, "Hi\n", 1, 0, 0, 0, 0, 1, kHiInNormalLetters},
        FormatCase{"HiCondensedEveryStyleWaiting", true, true, "Hi\n", 0, 1, 1, 1, 1, 1,
                   kHiCondensedEveryStyleWaiting},
        FormatCase{"LetterTypeTwoIsLetterTypeOne", true, false, "Hi\n", 2, 0, 0, 0, 0, 1, kHiInNormalLetters},
        FormatCase{"StyleTwoIsOff", true, false, "Hi\n", 1, 2, 2, 2, 2, 1, kHiInNormalLetters},
        FormatCase{"StyleMinusOneIsOff", true, false, "Hi\n", 1, -1, -1, -1, -1, 1, kHiInNormalLetters},
        FormatCase{"ItalicAndExpandedOnly", true, false, "x", 2, 1, 0, 1, 0, 1,
                   join({{"1B 57 00", "12", "1B 34", "1B 2D 00", "1B 57 01", "1B 46", "78"}, kPlainPrefix})},
        FormatCase{
            "UnderlineAndEmphasizedOnly", true, false, "x", 0, 0, 1, 0, 1, 1,
            join({{"1B 57 00", "1B 0F 00", "1B 35", "1B 2D 01", "1B 57 00", "1B 45", "78"}, kPlainPrefix})},
        FormatCase{"EmptyTextIsStillOneWrite", true, false, "", 1, 0, 0, 0, 0, 1,
                   join({kPlainPrefix, {""}, kPlainPrefix})},
        FormatCase{"EmptyTextWaitingHasOnlyTheMarker", true, true, "", 1, 0, 0, 0, 0, 1,
                   join({kPlainPrefix, {"", "03"}, kPlainPrefix})},
        FormatCase{"TextEndsAtItsZero", true, false, "A\0B", 1, 0, 0, 0, 0, 1,
                   join({kPlainPrefix, {"41"}, kPlainPrefix})},
        FormatCase{"LetterTypeMinusOneRefused", true, false, "Hi\n", -1, 0, 0, 0, 0, -2, {}},
        FormatCase{"LetterTypeThreeRefused", true, true, "Hi\n", 3, 1, 1, 1, 1, -2, {}},
        FormatCase{"NullTextRefused", true, true, nullptr, 1, 0, 0, 0, 0, -2, {}},
        FormatCase{"ClosedBeforeLetterType", false, false, "Hi\n", 7, 0, 0, 0, 0, 0, {}},
        FormatCase{"ClosedBeforeNullText", false, true, nullptr, 1, 0, 0, 0, 0, 0, {}},
        FormatCase{"ClosedValidArguments", false, true, "Hi\n", 1, 0, 0, 0, 0, 0, {}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(TextTest, HiInNormalLettersIs31BytesIn13Writes) {
    prepare(Link::kSerial, true, false);
    ASSERT_EQ(1, FormatTX(c_text("Hi\n"), 1, 0, 0, 0, 0));
    // One group of style writes has 3 + 1 + 2 + 3 + 3 + 2 = 14 bytes, so with the three bytes of
    // text the total is 14 + 3 + 14 = 31. The second check joins the writes and shows that the
    // byte stream has nothing in between.
    EXPECT_EQ(13u, written().size());
    EXPECT_EQ("1B 57 00 12 1B 35 1B 2D 00 1B 57 00 1B 46 48 69 0A 1B 57 00 12 1B 35 1B 2D 00 1B 57 00 1B 46",
              hex(wire()));
}

// ---- TarvosaTX -----------------------------------------------------------------

struct PlainCase {
    const char* name;
    bool open;
    bool waiting;
    const char* text;
    int result;
    Pieces pieces;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainTextTest : public TextTest, public ::testing::WithParamInterface<PlainCase> {};

// Unlike the formatted variant, no style writes surround the text. It is one write, followed by a
// separate 03 write when waiting is on.
TEST_P(PlainTextTest, SendsTheTextAsOneWrite) {
    const PlainCase& c = GetParam();
    for (Link link : kLinks) {
        prepare(link, c.open, c.waiting);
        EXPECT_EQ(c.result, TarvosaTX(const_cast<char*>(c.text)));
        EXPECT_EQ(c.pieces, hex(written()));
        if (!c.open || c.result == -2) {
            EXPECT_TRUE(links_untouched());
        }
    }
}

// An empty text is not an error: it gives 1 and one write of zero bytes. Null gives -2 on an open
// port but 0 on a closed one, the same order of checks as for formatted text.
INSTANTIATE_TEST_SUITE_P(Cases, PlainTextTest,
                         ::testing::Values(PlainCase{"Text", true, false, "AB", 1, {"41 42"}},
                                           PlainCase{"TextThenMarker", true, true, "AB", 1, {"41 42", "03"}},
                                           PlainCase{"UpToTheFirstZero", true, false, "A\0B", 1, {"41"}},
                                           PlainCase{"Empty", true, false, "", 1, {""}},
                                           PlainCase{"EmptyThenMarker", true, true, "", 1, {"", "03"}},
                                           PlainCase{"NullRefused", true, true, nullptr, -2, {}},
                                           PlainCase{"Closed", false, true, "AB", 0, {}},
                                           PlainCase{"ClosedNull", false, false, nullptr, 0, {}}),
                         [](const ::testing::TestParamInfo<PlainCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- ComandoTX / CommandTX and CaracterGrafico / GraphicChar ------------------

// A block whose bytes run through every value, zero included.
std::string pattern(std::size_t n) {
    std::string out;
    // The first byte is zero, so code that measured the block as a C string would send nothing.
    // Only the explicit count can produce the expected write.
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(i % 256));
    return out;
}

struct BlockCase {
    const char* name;
    bool open;
    bool waiting;
    bool null_block;
    // May be larger than the count, as in 40 against 36, to show that the bytes beyond the count
    // stay unsent.
    std::size_t block_size;
    int count;
    int result;
    std::size_t sent;  // the data write carries the first `sent` bytes of the block
    // Needed besides `sent`, because a count of 0 still makes one empty write while a refused or
    // closed call makes none. Both have `sent` equal to 0.
    bool data_write;   // whether a data write happens at all
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockTest : public TextTest, public ::testing::WithParamInterface<BlockCase> {};

// Counts that fit the raw block's 16-bit count go to all four names and
// must behave alike; wider counts only fit the graphic-character names.
TEST_P(BlockTest, SendsTheBlockAsOneWrite) {
    const BlockCase& c = GetParam();
    std::string block = pattern(c.block_size);
    char* data = c.null_block ? nullptr : block.data();
    // The range of a 16-bit short. Only inside it does the cast for the raw-block names keep the
    // value, so a wider count would test some other number there.
    const bool fits_short = c.count >= -32768 && c.count <= 32767;

    Pieces expected;
    if (c.data_write) expected.push_back(hex(block.substr(0, c.sent)));
    // The marker follows only a block that was really sent, so a refused call with waiting on must
    // not produce it.
    if (c.data_write && c.waiting) expected.push_back("03");

    // The lambdas give the four functions one common signature with an int count, so they can
    // share a list although two of them take a short.
    std::vector<int (*)(char*, int)> sends = {
        [](char* b, int n) { return CaracterGrafico(b, n); },
        [](char* b, int n) { return GraphicChar(b, n); },
    };
    if (fits_short) {
        sends.push_back([](char* b, int n) { return ComandoTX(b, static_cast<short>(n)); });
        sends.push_back([](char* b, int n) { return CommandTX(b, static_cast<short>(n)); });
    }
    for (Link link : kLinks) {
        for (auto send : sends) {
            prepare(link, c.open, c.waiting);
            EXPECT_EQ(c.result, send(data, c.count));
            EXPECT_EQ(expected, hex(written()));
            if (!c.data_write) {
                EXPECT_TRUE(links_untouched());
            }
        }
    }
}

// The limit is 32767: that count is sent whole, and 32768 is refused even by the names that take
// an int. If 65546 were narrowed to 10, ten bytes of the 16-byte block would go out with result 1,
// and the expected -2 rules that out.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockTest,
    ::testing::Values(BlockCase{"ZerosInsideAreSent", true, false, false, 40, 36, 1, 36, true},
                      BlockCase{"BlockThenMarker", true, true, false, 40, 36, 1, 36, true},
                      BlockCase{"CountZeroIsAnEmptyWrite", true, false, false, 4, 0, 1, 0, true},
                      BlockCase{"CountZeroThenMarker", true, true, false, 4, 0, 1, 0, true},
                      BlockCase{"LargestCount", true, true, false, 32767, 32767, 1, 32767, true},
                      BlockCase{"CountMinusOneRefused", true, true, false, 1, -1, -2, 0, false},
                      BlockCase{"SmallestShortRefused", true, false, false, 1, -32768, -2, 0, false},
                      BlockCase{"NullBlockRefused", true, true, true, 0, 4, -2, 0, false},
                      BlockCase{"NullBlockCountZeroRefused", true, false, true, 0, 0, -2, 0, false},
                      BlockCase{"Closed", false, true, false, 8, 8, 0, 0, false},
                      BlockCase{"ClosedBeforeCount", false, true, false, 1, -1, 0, 0, false},
                      // Narrowed to 16 bits these would be 0, 10, -1 and -32768.
                      BlockCase{"GraphicCount65536Refused", true, false, false, 16, 65536, -2, 0, false},
                      BlockCase{"GraphicCount65546Refused", true, false, false, 16, 65546, -2, 0, false},
                      BlockCase{"GraphicCount32768Refused", true, false, false, 16, 32768, -2, 0, false},
                      BlockCase{"GraphicCount65535Refused", true, false, false, 16, 65535, -2, 0, false},
                      BlockCase{"GraphicCountIntMaxRefused", true, true, false, 16, 2147483647, -2, 0, false},
                      BlockCase{"GraphicCountIntMinRefused", true, true, false, 16, -2147483647 - 1, -2, 0,
                                false},
                      BlockCase{"GraphicClosedBeforeCount", false, false, false, 16, 65546, 0, 0, false}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

}  // namespace
