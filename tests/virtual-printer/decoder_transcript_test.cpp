// Every command the host can send, as the transcript reports it.
#include <gtest/gtest.h>

#include <random>

#include "core_test_support.h"

namespace quenda::vprinter {
namespace {

using test::transcript_of;
using Lines = std::vector<std::string>;

// The unnamed namespace keeps this type apart from the Case of the decoder's value tests, which
// has the same full name otherwise but other members.
struct Case {
    const char* name;
    // A row that contains a 00 passes its length to std::string, because a plain literal would end
    // at the first zero; change the bytes and the length must change too. Some literals are cut in
    // two because a hex escape swallows all hex digits after it: \x00 followed directly by AB
    // would be read as one escape.
    std::string bytes;
    Lines expected;
};

class CommandTranscript : public ::testing::TestWithParam<Case> {};

TEST_P(CommandTranscript, ListsTheCommandWithItsParameters) {
    // The whole transcript is compared, so an extra line fails a case just as a missing one does.
    EXPECT_EQ(transcript_of(GetParam().bytes), GetParam().expected);
}

// Two-byte values come low byte first, so the margin 2C 01 is 0x012C, or 300. After an unknown
// sequence the line counts the text up to the next command: 30 and "CORNER SHOP" make 12 bytes. A
// status request, 05 00, leaves no line and does not break a text run, so A 05 00 B reads as "AB".
// These rows also feed every_command_stream(), so each must end with its command complete.
const Case kCommands[] = {
    {"text", "Hi", {"text \"Hi\""}},
    {"text_quotes", "a\"b\\c", {"text \"a\\\"b\\\\c\""}},
    {"text_cp850", "\x87\x82", {"text \"\xC3\xA7\xC3\xA9\""}},  // c-cedilla, e-acute
    {"line_feed", "A\nB\n", {"text \"A\"", "0A  line feed", "text \"B\"", "0A  line feed"}},
    {"carriage_return", "\r", {"0D  carriage return"}},
    {"end_of_job", "\x03", {"03  end of job"}},
    {"normal_letters", "\x12", {"12  normal letters"}},
    {"expanded_on", std::string("\x1B\x57\x01", 3), {"1B 57 01  expanded on"}},
    {"expanded_off", std::string("\x1B\x57\x00", 3), {"1B 57 00  expanded off"}},
    {"condensed", std::string("\x1B\x0F\x00", 3), {"1B 0F 00  condensed letters"}},
    {"italic", "\x1B\x34\x1B\x35", {"1B 34  italic on", "1B 35  italic off"}},
    {"underline",
     std::string("\x1B\x2D\x01\x1B\x2D\x00\x1B\x2D\x02", 9),
     {"1B 2D 01  underline on", "1B 2D 00  underline off", "1B 2D 02  underline thick"}},
    {"underline_ascii_digits",
     "\x1B\x2D\x30\x1B\x2D\x31\x1B\x2D\x32",
     {"1B 2D 30  underline off", "1B 2D 31  underline on", "1B 2D 32  underline thick"}},
    {"emphasized", "\x1B\x45\x1B\x46", {"1B 45  emphasized on", "1B 46  emphasized off"}},
    {"cuts", "\x1B\x6D\x1B\x77", {"1B 6D  partial cut", "1B 77  full cut"}},
    {"lines_per_slip", "\x1B\x43\x96", {"1B 43 96  lines per slip 150"}},
    {"long_slip",
     std::string("\x1B\x2E\x01\x1B\x2E\x00", 6),
     {"1B 2E 01  long slip on", "1B 2E 00  long slip off"}},
    {"presenter",
     std::string("\x1B\x70\x01\x1B\x70\x00", 6),
     {"1B 70 01  presenter on", "1B 70 00  presenter off"}},
    {"presenter_timeout", "\x1B\x73\x3C", {"1B 73 3C  presenter time-out 60"}},
    {"document_query",
     "\x1B\x7E\x31\x1B\x7E\x30",
     {"1B 7E 31  document mode on", "1B 7E 30  document mode off"}},
    {"document_print",
     std::string("\x1B\x7E\x31\x00"
                 "AB\r\x1B\x7E\x30",
                 10),
     {"1B 7E 31 00  document mode on, printing on the document", "text \"AB\"", "0D  carriage return",
      "1B 7E 30  document mode off"}},
    {"document_query_then_status_request",
     std::string("\x1B\x7E\x31\x05\x00\x1B\x7E\x30", 8),
     {"1B 7E 31  document mode on", "1B 7E 30  document mode off"}},
    {"drawer_mode",
     std::string("\x1B\x62\x01\x1B\x62\x00", 6),
     {"1B 62 01  drawer mode on", "1B 62 00  drawer mode off"}},
    {"presenter_mode", "\x1B\x4C\x1B\x4D", {"1B 4C  presenter mode on", "1B 4D  presenter mode off"}},
    {"barcode_layout",
     std::string("\x1D\x68\xA2\x1D\x77\x03\x1D\x48\x02\x1D\x66\x00\x1D\x6B\x84\x2C\x01", 17),
     {"1D 68 A2  barcode height 162", "1D 77 03  barcode module width 3", "1D 48 02  barcode text below",
      "1D 66 00  barcode text font normal", "1D 6B 84 2C 01  barcode margin 300"}},
    {"graphic",
     std::string("\x1B\x5E\x02\x00\xFF\x00\x80\x01", 8),
     {"1B 5E 02 00  graphic 2 columns: FF00 8001"}},
    {"pdf417",
     std::string("\x1D\x6B\x80\x02\x03\x02\x00\x03\x00"
                 "ABC",
                 12),
     {"1D 6B 80 02 03 02 00 03 00 \"ABC\"  PDF417 ecc 2, height 3, width 2, columns 0"}},
    {"unknown_escape", "\x1B\x99Z", {"unknown 1B 99, the byte after it taken as text", "text \"Z\""}},
    {"unknown_gs_barcode", "\x1D\x6B\x99", {"unknown 1D 6B 99, no byte after it taken as text"}},
    // An unknown sequence's parameter printed as a letter, the text counted
    // up to the next command.
    {"unknown_escape_then_its_parameter_as_text",
     "\x1B\x61\x30"
     "CORNER SHOP\n",
     {"unknown 1B 61, the 12 bytes after it taken as text", "text \"0CORNER SHOP\"", "0A  line feed"}},
    {"unknown_escape_then_a_command",
     "\x1B\x99\x1B\x45",
     {"unknown 1B 99, no byte after it taken as text", "1B 45  emphasized on"}},
    {"unknown_escape_then_lone_unknown_bytes",
     std::string("\x1B\x99\x01\x02", 4),
     {"unknown 1B 99, no byte after it taken as text", "unknown 01 02"}},
    {"unknown_control_run", "\x07\x08\x05\x07", {"unknown 07 08 05 07"}},
    {"stray_zero",
     std::string("A\x00"
                 "B",
                 3),
     {"text \"A\"", "unknown 00", "text \"B\""}},
    {"delete_is_no_letter",
     "A\x7F"
     "B",
     {"text \"A\"", "unknown 7F", "text \"B\""}},
    // The 00 belongs to document mode only when it follows the command at once.
    {"document_query_then_letters_then_zero",
     std::string("\x1B\x7E\x31"
                 "AB\x00",
                 6),
     {"1B 7E 31  document mode on", "text \"AB\"", "unknown 00"}},
    {"status_request_left_out",
     std::string("A\x05\x00"
                 "B",
                 4),
     {"text \"AB\""}},
};

INSTANTIATE_TEST_SUITE_P(All, CommandTranscript, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

struct BarcodeCase {
    const char* name;
    std::string bytes;
    // The full line, unless it ends with "refused: ". In that case it is only the start of the
    // line, and some message has to follow it.
    std::string expected;
};

class BarcodeTranscript : public ::testing::TestWithParam<BarcodeCase> {};

// Data the barcode library refuses is said so, followed by the library's own
// message (its wording varies between its versions).
TEST_P(BarcodeTranscript, NamesTheSymbologyAndQuotesTheData) {
    const Lines lines = transcript_of(GetParam().bytes);
    const std::string& expected = GetParam().expected;
    // An ASSERT, because lines[0] is read next and would not exist in an empty transcript.
    ASSERT_EQ(lines.size(), 1u);
    if (expected.ends_with("refused: "))
        EXPECT_TRUE(lines[0].starts_with(expected) && lines[0].size() > expected.size()) << lines[0];
    else
        EXPECT_EQ(lines[0], expected);
}

// Builds the form that ends with a zero: terminated(0x04, "AB-12") gives 1D 6B 04, the five
// characters and 00. The data must not hold a 00 itself, since that would end the barcode early.
// The zero is added as a string of length 1 because appending the literal "\0" would add nothing.
std::string terminated(uint8_t m, const std::string& data) {
    return std::string("\x1D\x6B") + static_cast<char>(m) + data + std::string(1, '\0');
}
// Builds the form with a length byte and no closing zero: counted(0x48, "AB\r") gives 1D 6B 48 03
// 41 42 0D. The length has to fit one byte, so the data may be at most 255 bytes long.
std::string counted(uint8_t m, const std::string& data) {
    return std::string("\x1D\x6B") + static_cast<char>(m) + static_cast<char>(data.size()) + data;
}

// Empty or refused data still gives exactly one line, with the command's bytes first. A control
// character inside the quotes is written as an escape, so the 0D in the Code 93 row shows as \x0D.
const BarcodeCase kBarcodes[] = {
    {"upc_a", terminated(0x00, "01234567890"), "1D 6B 00 \"01234567890\" 00  UPC-A"},
    {"upc_e", terminated(0x01, "123456"), "1D 6B 01 \"123456\" 00  UPC-E"},
    {"ean13", terminated(0x02, "590123412345"), "1D 6B 02 \"590123412345\" 00  EAN-13"},
    {"ean8", terminated(0x03, "1234567"), "1D 6B 03 \"1234567\" 00  EAN-8"},
    {"code39", terminated(0x04, "AB-12"), "1D 6B 04 \"AB-12\" 00  Code 39"},
    {"itf", terminated(0x05, "12345"), "1D 6B 05 \"12345\" 00  ITF"},
    {"codabar", terminated(0x06, "A123B"), "1D 6B 06 \"A123B\" 00  Codabar"},
    {"isbn", terminated(0x15, "978-3-16-148410"), "1D 6B 15 \"978-3-16-148410\" 00  ISBN"},
    {"isbn_bad_check_digit", terminated(0x15, "978-3-16"),
     "1D 6B 15 \"978-3-16\" 00  ISBN, not printed, the data refused: "},
    {"msi", terminated(0x16, "1234"), "1D 6B 16 \"1234\" 00  MSI"},
    {"plessey", terminated(0x17, "12AB"), "1D 6B 17 \"12AB\" 00  Plessey"},
    {"code93", counted(0x48, "AB\r"), "1D 6B 48 03 \"AB\\x0D\"  Code 93"},
    {"code128", counted(0x49, "ABC"), "1D 6B 49 03 \"ABC\"  Code 128"},
    {"empty_terminated", terminated(0x04, ""), "1D 6B 04 \"\" 00  Code 39, not printed, the data refused: "},
    {"empty_counted", counted(0x49, ""), "1D 6B 49 00 \"\"  Code 128, not printed, the data refused: "},
};

INSTANTIATE_TEST_SUITE_P(All, BarcodeTranscript, ::testing::ValuesIn(kBarcodes),
                         [](const auto& info) { return std::string(info.param.name); });

struct TruncatedCase {
    const char* name;
    std::string bytes;
    Lines expected;
};

class TruncatedInput : public ::testing::TestWithParam<TruncatedCase> {};

// The expected line appears because transcript_of() calls finish(). Until then the decoder can
// only wait for the bytes that are due.
TEST_P(TruncatedInput, ReportsTheIncompleteCommandAtFinish) {
    EXPECT_EQ(transcript_of(GetParam().bytes), GetParam().expected);
}

// The graphic 10 00 announces 16 columns, or 32 bytes, and gets one. FF 00 announces 255 columns
// and gets 40 bytes, which makes 44 with the four before them; the line shows the first of these
// and then the total. These rows stay out of every_command_stream(), where an open command would
// take the next row's bytes as its own.
const TruncatedCase kTruncated[] = {
    {"escape_alone", "\x1B", {"1B  incomplete command at end of input"}},
    {"expanded_without_value", "\x1B\x57", {"1B 57  incomplete command at end of input"}},
    {"status_request_half", "\x05", {"05  incomplete command at end of input"}},
    {"barcode_without_zero",
     "\x1D\x6B\x02"
     "12",
     {"1D 6B 02 31 32  incomplete command at end of input"}},
    {"counted_short",
     "\x1D\x6B\x49\x05"
     "AB",
     {"1D 6B 49 05 41 42  incomplete command at end of input"}},
    {"graphic_short",
     std::string("Hi\x1B\x5E\x10\x00\xFF", 7),
     {"text \"Hi\"", "1B 5E 10 00 FF  incomplete command at end of input"}},
    {"pdf417_block_short", "\x1D\x6B\x80\x02\x03", {"1D 6B 80 02 03  incomplete command at end of input"}},
    {"long_graphic_shortened",
     std::string("\x1B\x5E\xFF\x00", 4) + std::string(40, '\x01'),
     {"1B 5E FF 00 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 ... (44 bytes)"
      "  incomplete command at end of input"}},
};

INSTANTIATE_TEST_SUITE_P(All, TruncatedInput, ::testing::ValuesIn(kTruncated),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentModeCommand, EntersDocumentModeBeforeItsOptionalZeroArrives) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    core.feed("\x1B\x7E\x31");
    // The mode changes as soon as 31 arrives, although the transcript line has to wait to see
    // whether a 00 follows.
    EXPECT_EQ(core.mode(), ReportingMode::document);
    EXPECT_TRUE(core.transcript().empty());  // held until the next byte tells
    // Built with a length of 1, since the literal "\0" would be taken as an empty string and feed
    // nothing.
    core.feed(std::string(1, '\0'));
    core.finish();
    EXPECT_EQ(core.transcript(), Lines{"1B 7E 31 00  document mode on, printing on the document"});
}

TEST(OverlongBarcode, IsDroppedAndDecodingGoesOn) {
    // The 256 bytes of data fill the barcode beyond its limit before any closing zero is seen.
    const std::string bytes = "\x1D\x6B\x04" + std::string(256, 'A');
    const Lines lines = transcript_of(bytes + std::string(1, '\0') + "\x1B\x45");
    ASSERT_EQ(lines.size(), 3u);
    // The count in the line covers the data alone, not the three bytes of the command before it.
    EXPECT_EQ(lines[0], "1D 6B 04 ... (256 bytes)  Code 39 data too long, dropped");
    // The dropped barcode no longer waits for its zero, so the 00 is decoded afresh as an unknown
    // byte, and 1B 45 after it is read normally.
    EXPECT_EQ(lines[1], "unknown 00");
    EXPECT_EQ(lines[2], "1B 45  emphasized on");
}

// A stream that uses every command, for the split tests.
std::string every_command_stream() {
    // The stream's transcript is not the rows' expected lines put end to end: the B that closes
    // stray_zero and the A that opens delete_is_no_letter run together as one text. The split
    // tests therefore compare with the same stream fed whole.
    std::string s;
    for (const Case& c : kCommands) s += c.bytes;
    for (const BarcodeCase& c : kBarcodes) s += c.bytes;
    // Leaving out the closing zero makes finish() report an incomplete command, so that path is
    // covered by the splits as well. The literal is cut before "59" because those digits would
    // otherwise join the \x02 escape.
    s += "tail text\x1D\x6B\x02"
         "59";  // ends inside a barcode
    return s;
}

TEST(SplitFeeding, ByteByByteGivesTheSameTranscriptAsOneFeed) {
    const std::string stream = every_command_stream();
    const Lines whole = transcript_of(stream);

    ManualClock clock;
    PrinterCore core({}, clock.source());
    // The length is given because the stream contains zero bytes. The view points at the loop's
    // own variable, so it is valid only during the call.
    for (char c : stream) core.feed(std::string_view(&c, 1));
    core.finish();
    EXPECT_EQ(core.transcript(), whole);
    // Guards against two transcripts that agree only because both are empty or cut short.
    EXPECT_GT(whole.size(), 60u);
}

TEST(SplitFeeding, RandomSplitsGiveTheSameTranscriptAndPages) {
    const std::string stream = every_command_stream();
    ManualClock clock;
    // All cores here share one clock that the test never moves, so the way the bytes are split is
    // the only difference between them.
    PrinterCore reference({}, clock.source());
    reference.feed(stream);
    reference.finish();

    // The fixed seed makes a failure repeatable. The generator stands outside the loop, so each
    // round continues the sequence and gets other splits.
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        PrinterCore core({}, clock.source());
        size_t at = 0;
        while (at < stream.size()) {
            // The lower bound of 1 matters: a piece of zero would not move `at` forward.
            const size_t piece = std::uniform_int_distribution<size_t>(1, 17)(random);
            // Holds the last piece to what is left: with 5 bytes remaining, a piece of 12 becomes
            // 5.
            const size_t take = std::min(piece, stream.size() - at);
            core.feed(std::string_view(stream).substr(at, take));
            at += take;
        }
        core.finish();
        EXPECT_EQ(core.transcript(), reference.transcript()) << "round " << round;
        // The pages are compared too, since a split could leave the transcript intact and still
        // change what is printed.
        EXPECT_EQ(core.pages(), reference.pages()) << "round " << round;
    }
}

TEST(Garbage, RandomBytesNeverCrashAndDecodingRecovers) {
    std::mt19937 random(99);
    std::string bytes(20000, '\0');
    // Drawn as int and then narrowed, because the standard does not allow char as the type of this
    // distribution.
    for (char& c : bytes) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    ManualClock clock;
    PrinterCore core({}, clock.source());
    core.feed(bytes);
    // The noise may stop in the middle of a command or a text run. finish() closes either one, so
    // the next feed starts clean.
    core.finish();
    EXPECT_FALSE(core.transcript().empty());
    core.feed("after");
    core.finish();
    // An exact match on the last line shows that "after" was neither taken as the parameter of an
    // earlier command nor joined to earlier text, and that the core can be fed again after
    // finish().
    EXPECT_EQ(core.transcript().back(), "text \"after\"");
}

}  // namespace
}  // namespace quenda::vprinter
