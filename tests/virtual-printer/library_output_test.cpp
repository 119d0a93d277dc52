// The library's own output, through the recording fakes, on the virtual printer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "c_text.h"
#include "driver_fixture.h"
#include "printer_core.h"

namespace quenda::vprinter {
namespace {

using quenda_test::c_text;
using Lines = std::vector<std::string>;

// The library on one fake link (serial, or parallel when the parameter is
// true) with a printer core behind it: before every status reading the core
// takes what the library has written so far and answers as it would on the
// wire, a reply byte or the five status lines.
class LibraryOnThePrinter : public quenda_test::DriverTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        core_ = std::make_unique<PrinterCore>(Settings{}, clock_.source());
        if (GetParam()) {
            open_parallel();
            fake::ieee1284().on_call = [this](const std::string& call) {
                if (call != "read_status") return;
                // The feed comes before the answer, so that a mode command the library has just
                // written already shapes the status it reads.
                feed_written();
                fake::ieee1284().statuses.push_back(core_->parallel_status_lines());
            };
        } else {
            open_serial();
            fake::v24().on_call = [this](const std::string& call) {
                if (call != "v24Read") return;
                feed_written();
                for (uint8_t reply : core_->take_serial_replies()) fake::v24().replies.push_back(reply);
            };
        }
    }

    void TearDown() override {
        // The hooks capture this, so they must not outlast the fixture. They are cleared before
        // the base class's teardown, so that calls made from there on do not reach the core.
        fake::ieee1284().on_call = nullptr;
        fake::v24().on_call = nullptr;
        DriverTest::TearDown();
    }

    // Feeds the pieces written since the last call, each as the link got it.
    void feed_written() {
        const auto& pieces = written();
        // fed_ is the index of the first piece not yet fed and is kept across calls, so no piece
        // reaches the core twice. This relies on the list only growing: if it were emptied, new
        // pieces would be passed over until it outgrew the old count.
        for (; fed_ < pieces.size(); ++fed_) core_->feed(pieces[fed_]);
    }

    // What was written after the last status reading has not reached the core yet, so it is fed
    // here, and finish then ends the open page. Tests therefore call this before they look at the
    // pages. A second call finds no new pieces; the barcode test relies on getting the same lines
    // again.
    Lines transcript() {
        feed_written();
        core_->finish();
        return core_->transcript();
    }

    PrinterCore& core() { return *core_; }

private:
    // Declared before core_, which uses its source, so that the clock is destroyed after the core.
    ManualClock clock_;
    std::unique_ptr<PrinterCore> core_;
    std::size_t fed_ = 0;
};

TEST_P(LibraryOnThePrinter, TextStylesAndRawSendsAreDecodedCommandByCommand) {
    // The transcript shows condensed letters with italic, underline, expanded and emphasized
    // switched on before the text and undone after it, so the next text starts unstyled.
    ASSERT_EQ(1, FormatTX(c_text("Hi\n"), 0, 1, 1, 1, 1));
    ASSERT_EQ(1, TarvosaTX(c_text("plain\r\n")));
    // The bytes go with an explicit size: this array has no end marker to send along, and the
    // graphic below holds zero bytes that would cut a string short.
    char raw[] = {'\x1B', '\x45', 'B', '\x1B', '\x46'};
    ASSERT_EQ(1, CommandTX(raw, sizeof raw));
    char graphic[] = {'\x1B', '\x5E', '\x02', '\x00', '\xFF', '\x00', '\x80', '\x01'};
    ASSERT_EQ(1, GraphicChar(graphic, sizeof graphic));
    // This call adds no line to the transcript; its effect is the 03 that follows the next text.
    ASSERT_EQ(1, EnableWaitPrinting(1));
    ASSERT_EQ(1, TarvosaTX(c_text("end")));
    EXPECT_EQ(transcript(), (Lines{"1B 57 00  expanded off",
                                   "1B 0F 00  condensed letters",
                                   "1B 34  italic on",
                                   "1B 2D 01  underline on",
                                   "1B 57 01  expanded on",
                                   "1B 45  emphasized on",
                                   "text \"Hi\"",
                                   "0A  line feed",
                                   "1B 57 00  expanded off",
                                   "12  normal letters",
                                   "1B 35  italic off",
                                   "1B 2D 00  underline off",
                                   "1B 57 00  expanded off",
                                   "1B 46  emphasized off",
                                   "text \"plain\"",
                                   "0D  carriage return",
                                   "0A  line feed",
                                   "1B 45  emphasized on",
                                   "text \"B\"",
                                   "1B 46  emphasized off",
                                   "1B 5E 02 00  graphic 2 columns: FF00 8001",
                                   "text \"end\"",
                                   "03  end of job"}));
    EXPECT_EQ(core().text_style(), TextStyle{});  // the reset sequence undid every style
    EXPECT_EQ(core().jobs_ended(), 1);
    ASSERT_EQ(core().pages().size(), 1u);
    // The open line gathers B, the graphic and the last text, as no line end was sent between
    // them.
    EXPECT_EQ(core().pages()[0].items.size(), 3u);  // "Hi", "plain", and the line still open
}

TEST_P(LibraryOnThePrinter, PaperHandlingIsKeptAndCutsEndPages) {
    ASSERT_EQ(1, ConfigSlipSize(150));
    ASSERT_EQ(1, EnableLongSlip(1));
    ASSERT_EQ(1, EnableRetractableFcn(1));
    ASSERT_EQ(1, ConfigureRetractableFcn(60));
    ASSERT_EQ(1, TarvosaTX(c_text("one\n")));
    ASSERT_EQ(1, CutPaper(0));
    ASSERT_EQ(1, TarvosaTX(c_text("two\n")));
    ASSERT_EQ(1, CutPaper(1));
    EXPECT_EQ(transcript(),
              (Lines{"1B 43 96  lines per slip 150", "1B 2E 01  long slip on", "1B 70 01  presenter on",
                     "1B 73 3C  presenter time-out 60", "text \"one\"", "0A  line feed", "1B 6D  partial cut",
                     "text \"two\"", "0A  line feed", "1B 77  full cut"}));
    EXPECT_EQ(core().paper_handling(), (PaperHandling{150, true, true, 60}));
    // The full cut left nothing open, so finish adds no third page.
    ASSERT_EQ(core().pages().size(), 2u);
    EXPECT_EQ(core().pages()[0].end, PageEnd::partial_cut);
    EXPECT_EQ(core().pages()[1].end, PageEnd::full_cut);
}

TEST_P(LibraryOnThePrinter, EveryBarcodeArrivesWithTheLayoutInForce) {
    // The module width given as 2 goes out as 04, and the margin 300 as 2C 01, low byte first,
    // since 1 * 256 + 44 is 300.
    ASSERT_EQ(1, ConfigureBarcode(80, 2, 3, 1, 300));
    // Code 93 and Code 128 are sent with a length byte, so their data may hold a carriage return,
    // shown as \x0D; the other rows end their data with a zero byte.
    const struct {
        int (*print)(char*);
        const char* data;
        Symbology symbology;
        const char* line;
    } barcodes[] = {
        {Print_UPCA_Barcode, "03600029145", Symbology::upc_a, "1D 6B 00 \"03600029145\" 00  UPC-A"},
        {Print_UPCE_Barcode, "123456", Symbology::upc_e, "1D 6B 01 \"123456\" 00  UPC-E"},
        {Print_EAN13_Barcode, "400638133393", Symbology::ean13, "1D 6B 02 \"400638133393\" 00  EAN-13"},
        {Print_EAN8_Barcode, "9638507", Symbology::ean8, "1D 6B 03 \"9638507\" 00  EAN-8"},
        {Print_CODE39_Barcode, "AB-12", Symbology::code39, "1D 6B 04 \"AB-12\" 00  Code 39"},
        {Print_ITF_Barcode, "123456", Symbology::itf, "1D 6B 05 \"123456\" 00  ITF"},
        {Print_CODABAR_Barcode, "A1234B", Symbology::codabar, "1D 6B 06 \"A1234B\" 00  Codabar"},
        {Print_CODE93_Barcode, "AB\r", Symbology::code93, "1D 6B 48 03 \"AB\\x0D\"  Code 93"},
        {Print_CODE128_Barcode, "Hi-128", Symbology::code128, "1D 6B 49 06 \"Hi-128\"  Code 128"},
        {Print_ISBN_Barcode, "0-306-40615-2", Symbology::isbn, "1D 6B 15 \"0-306-40615-2\" 00  ISBN"},
        {Print_MSI_Barcode, "1234567", Symbology::msi, "1D 6B 16 \"1234567\" 00  MSI"},
        {Print_PLESSEY_Barcode, "12AB", Symbology::plessey, "1D 6B 17 \"12AB\" 00  Plessey"},
    };
    Lines expected = {"1D 68 50  barcode height 80", "1D 77 04  barcode module width 4",
                      "1D 48 03  barcode text above and below", "1D 66 01  barcode text font condensed",
                      "1D 6B 84 2C 01  barcode margin 300"};
    std::vector<PageItem> items;
    const BarcodeLayout layout{80, 4, HumanReadable::both, true, 300};
    for (const auto& b : barcodes) {
        ASSERT_EQ(1, b.print(c_text(b.data))) << b.line;
        expected.push_back(b.line);
        items.push_back(Barcode{b.symbology, b.data, layout, {}});
    }
    // The four numbers go out in the order given, followed by the data length 3 as 03 00.
    ASSERT_EQ(1, Print_PDF417_Barcode(2, 3, 2, 4, c_text("PDF")));
    expected.push_back("1D 6B 80 02 03 02 04 03 00 \"PDF\"  PDF417 ecc 2, height 3, width 2, columns 4");
    items.push_back(Barcode{Symbology::pdf417, "PDF", layout, {2, 3, 2, 4}});

    // Most do not fit 4-dot modules right of 300 dots: their lines say so
    // (the renderer's tests check what fits), which is left out here.
    Lines lines = transcript();
    // A line without this remark stays whole, because find then gives npos and substr takes
    // everything.
    for (std::string& line : lines) line = line.substr(0, line.find(", not printed: "));
    EXPECT_EQ(lines, expected);
    // Five layout lines come first, so index 5 is the UPC-A barcode. From the margin at 300 its
    // 420 dots would reach 720.
    EXPECT_NE(transcript()[5].find(", not printed: 420 dots wide with its quiet zone at module width 4"),
              std::string::npos);
    EXPECT_EQ(core().barcode_layout(), layout);
    ASSERT_EQ(core().pages().size(), 1u);
    // The page keeps every barcode as an item, including those the transcript reports as not
    // printed.
    EXPECT_EQ(core().pages()[0].items, items);
}

TEST_P(LibraryOnThePrinter, AnAuthenticationPrintsOnTheDocumentOnceItIsInserted) {
    // With after:2 the library checks three times before it prints, each check switching document
    // mode on and off. The command with 00 then starts printing on the document, and the library
    // adds the carriage return, as the text passed has none.
    ASSERT_TRUE(core().set("document=after:2", nullptr));
    ASSERT_EQ(1, AuthenticateDoc(c_text("STAMP"), 200));
    Lines expected;
    for (int poll = 0; poll < 3; ++poll)
        expected.insert(expected.end(), {"1B 7E 31  document mode on", "1B 7E 30  document mode off"});
    expected.insert(expected.end(), {"1B 7E 31 00  document mode on, printing on the document",
                                     "text \"STAMP\"", "0D  carriage return", "1B 7E 30  document mode off"});
    EXPECT_EQ(transcript(), expected);
    EXPECT_EQ(core().mode(), ReportingMode::normal);
    ASSERT_EQ(core().pages().size(), 1u);
    EXPECT_EQ(core().pages()[0].kind, PageKind::document);
}

// false runs the tests over the serial link and true over the parallel one; the lambda puts the
// link's name into the test names.
INSTANTIATE_TEST_SUITE_P(BothLinks, LibraryOnThePrinter, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "parallel" : "serial"); });

// What each query of the library answers for a state of the printer.
struct QueryCase {
    const char* name;
    const char* setting;
    int (*query)();
    int serial;    // the answer over the serial link
    int parallel;  // and over the parallel link
};

// Gives Read_Status the int() signature that the query pointer in the table needs.
int read_status() { return static_cast<int>(Read_Status()); }

// The links do not tell the same states apart: paper near its end gives 5 over the serial link,
// but 144 over the parallel link, the same as when all is well. Of the four status rows only paper
// out gives one number, 32, on both.
const QueryCase kQueries[] = {
    {"status_all_well", "paper=ok", read_status, 24, 144},
    {"status_paper_near_end", "paper=near-end", read_status, 5, 144},
    {"status_paper_out", "paper=out", read_status, 32, 32},
    {"status_offline", "offline=yes", read_status, 9, 79},
    {"document_present", "document=present", CheckDocInserted, 1, 1},
    {"document_absent", "document=absent", CheckDocInserted, 0, 0},
    {"drawer_open", "drawer=open", ReadDrawerStatus, 1, 1},
    {"drawer_closed", "drawer=closed", ReadDrawerStatus, 2, 2},
    {"presenter_empty", "presenter=empty", CheckPaperInPresenter, 1, 1},
    {"presenter_holding", "presenter=holding", CheckPaperInPresenter, 2, 2},
};

// A derived class gives the query test a suite of its own while it inherits the hooks through
// which the core answers.
class LibraryQuery : public LibraryOnThePrinter {};

TEST_P(LibraryQuery, AnswersWhatThePrintersStateSays) {
    for (const QueryCase& c : kQueries) {
        ASSERT_TRUE(core().set(c.setting, nullptr)) << c.name;
        EXPECT_EQ(c.query(), GetParam() ? c.parallel : c.serial) << c.name;
        // One core serves all rows, so each state is put back before the next row; otherwise
        // offline=yes would still hold during the document, drawer and presenter queries.
        for (const char* reset :
             {"paper=ok", "offline=no", "document=absent", "drawer=closed", "presenter=empty"})
            ASSERT_TRUE(core().set(reset, nullptr));
        // The hook feeds the core only at a reading, so a command written after the last one, such
        // as the one that switches the mode off, must be fed before the mode is checked.
        feed_written();
        EXPECT_EQ(core().mode(), ReportingMode::normal) << c.name;  // every query switched its mode off
    }
}

// Parameters belong to a suite, so the instantiation for LibraryOnThePrinter does not cover this
// one.
INSTANTIATE_TEST_SUITE_P(BothLinks, LibraryQuery, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "parallel" : "serial"); });

}  // namespace
}  // namespace quenda::vprinter
