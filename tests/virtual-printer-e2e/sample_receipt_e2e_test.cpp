// The sample receipt through the unchanged libquenda on the virtual printer.
#include <gtest/gtest.h>

#include <cairo.h>
#include <zint.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "ttys0_namespace.h"

namespace {

using quenda_test::run;
using quenda_test::ScratchDirectory;

// Keeps the directory a run wrote into beside that run's outcome, so that the tests can read the
// output files after the program has ended.
struct PrintedReceipt {
    ScratchDirectory dir;
    quenda_test::Outcome outcome;
    std::string out() const { return dir / "out"; }
};

// Prints the sample receipt once per link for the whole suite.
class SampleReceipt : public ::testing::Test {
protected:
    // googletest calls this for each suite built on the fixture, so the suites derived below print
    // their own receipts, while the cases within one suite share a single run. The parallel
    // receipt is printed unconditionally; serial_ stays null where the private namespace cannot be
    // had, and that null is what the comparing test skips on.
    static void SetUpTestSuite() {
        parallel_ = print(true);
        if (quenda_ns::ttys0_namespace_unavailable().empty()) serial_ = print(false);
    }
    // Leaves both pointers null, so the next suite on this fixture cannot see a receipt of the one
    // before.
    static void TearDownTestSuite() {
        parallel_.reset();
        serial_.reset();
    }

    // The receipt is created before the arguments because they name paths in its directory. A
    // failed run is returned like any other: the exit status is not checked here, so each test
    // asserts it before it looks at the output.
    static std::unique_ptr<PrintedReceipt> print(bool parallel) {
        auto receipt = std::make_unique<PrintedReceipt>();
        std::vector<std::string> argv = {
            QUENDA_E2E_VIRTUAL_PRINTER,    "run",   "--document=present", "--control",
            receipt->dir / "control.sock", "--out", receipt->out()};
        if (parallel) argv.push_back("--parallel");
        argv.insert(argv.end(), {"--", QUENDA_E2E_RECEIPT, parallel ? "/dev/parport0" : "/dev/ttyS0"});
        receipt->outcome = run(argv);
        return receipt;
    }

    // Valid only between the set-up and the tear-down of the suite. The serial receipt is reached
    // through its pointer instead, as it may be null.
    static const PrintedReceipt& parallel() { return *parallel_; }

    static std::unique_ptr<PrintedReceipt> parallel_;
    static std::unique_ptr<PrintedReceipt> serial_;
};

std::unique_ptr<PrintedReceipt> SampleReceipt::parallel_;
std::unique_ptr<PrintedReceipt> SampleReceipt::serial_;

TEST_F(SampleReceipt, PrintsTheSameOverTheSerialAndTheParallelLink) {
    if (!serial_)
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    for (const PrintedReceipt* receipt : {serial_.get(), parallel_.get()}) {
        ASSERT_EQ(0, receipt->outcome.exit_status) << receipt->outcome.err;
        EXPECT_EQ("Cash drawer: closed\nDocument: authenticated\n", receipt->outcome.out);
    }
    // Looking for a known line first keeps two empty transcripts from passing as equal.
    const std::string transcript = quenda_test::read_file(parallel().out() + "/transcript.txt");
    EXPECT_NE(std::string::npos, transcript.find("MERCADO QUENDA"));
    EXPECT_EQ(quenda_test::read_file(serial_->out() + "/transcript.txt"), transcript);
}

TEST_F(SampleReceipt, ItsPagesAreThePaperWide) {
    ASSERT_EQ(0, parallel().outcome.exit_status) << parallel().outcome.err;
    // The comparison takes in number and order: the document must come before the page, and a
    // second page, such as one begun after the cut, would fail it.
    const auto pages = quenda_test::png_files(parallel().out());
    // The receipt up to its cut, and the authenticated document.
    ASSERT_EQ((std::vector<std::string>{parallel().out() + "/document-001.png",
                                        parallel().out() + "/page-001.png"}),
              pages);
    for (const auto& page : pages) {
        quenda_test::Size size = quenda_test::png_size(page);
        EXPECT_EQ(576 + 2 * 8, size.width) << page;  // the print area and the paper's edges
        EXPECT_GT(size.height, 0) << page;
    }
}

// What zbarimg reads: the data the receipt sent and the check digit the
// symbology adds (UPC-E is read with its number system 0 in front).
struct Decoded {
    const char* symbology;
    // The whole line zbarimg prints: its name for the symbology, a colon and the data.
    std::string expected;
};

// Adds only the parameter interface, because SampleReceipt already derives from testing::Test and
// TestWithParam would bring in that base a second time.
class LinearBarcode : public SampleReceipt, public ::testing::WithParamInterface<Decoded> {};

TEST_P(LinearBarcode, IsReadBackByZbar) {
    if (!quenda_test::on_path("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    ASSERT_EQ(0, parallel().outcome.exit_status) << parallel().outcome.err;
    // UPC-A, UPC-E and ISBN-10 are read as forms of EAN-13 unless they are enabled by name, and
    // the expected prefixes would then not appear.
    auto decoded = run({"zbarimg", "--quiet", "-Supca.enable", "-Supce.enable", "-Sisbn10.enable",
                        parallel().out() + "/page-001.png"});
    // Newlines on both sides make this a match of a whole line, so a longer number with the same
    // beginning does not count. The one put in front lets the first line of the output match too.
    EXPECT_NE(std::string::npos, ("\n" + decoded.out).find("\n" + GetParam().expected + "\n"))
        << "zbarimg read:\n"
        << decoded.out << decoded.err;
}

// googletest finds this by the argument's type, so it has to stay in the namespace of Decoded.
void PrintTo(const Decoded& d, std::ostream* os) { *os << d.symbology; }

// Where a literal is split, its last piece is the check digit. For UPC-A 03600029145 the digits in
// odd places add up to 14 and the others to 16; 3 * 14 + 16 = 58, and 2 more reach the next
// multiple of ten.
INSTANTIATE_TEST_SUITE_P(EveryOneZbarReads, LinearBarcode,
                         ::testing::Values(Decoded{"UPCA",
                                                   "UPC-A:03600029145"
                                                   "2"},
                                           Decoded{"UPCE",
                                                   "UPC-E:0"
                                                   "123456"
                                                   "5"},
                                           Decoded{"EAN13",
                                                   "EAN-13:400638133393"
                                                   "1"},
                                           Decoded{"EAN8",
                                                   "EAN-8:9638507"
                                                   "4"},
                                           Decoded{"Code39", "CODE-39:QUENDA-39"},
                                           Decoded{"ITF", "I2/5:12345678"},
                                           Decoded{"Codabar", "Codabar:A40156B"},
                                           Decoded{"Code93", "CODE-93:CODE93"},
                                           Decoded{"Code128", "CODE-128:Quenda-128"},
                                           // Sent as 0-306-40615-2, its check digit included.
                                           Decoded{"ISBN", "ISBN-10:0306406152"}),
                         [](const auto& info) { return std::string(info.param.symbology); });

TEST_F(SampleReceipt, ThePdf417IsReadBackByZxing) {
    if (!quenda_test::on_path("ZXingReader"))
        GTEST_SKIP() << "ZXingReader (zxing-cpp-tools) is not installed";
    ASSERT_EQ(0, parallel().outcome.exit_status) << parallel().outcome.err;
    auto decoded = run({"ZXingReader", "-format", "PDF417", "-bytes", parallel().out() + "/page-001.png"});
    // The whole output is compared, so a second symbol or a stray newline would fail as well.
    EXPECT_EQ("MERCADO QUENDA|0001|9,43|2026-01-05", decoded.out) << decoded.err;
}

// Run lengths of one row: dark and light alternating, from the first dark.
std::vector<int> dark_light_runs(const std::vector<bool>& dark) {
    // Light, light, dark, dark, dark, light, dark, light gives 3 1 1. A row with nothing dark
    // gives no runs.
    std::vector<int> runs;
    std::size_t i = 0;
    while (i < dark.size() && !dark[i]) ++i;
    while (i < dark.size()) {
        std::size_t start = i;
        bool value = dark[i];
        while (i < dark.size() && dark[i] == value) ++i;
        runs.push_back(static_cast<int>(i - start));
    }
    // The first run is dark, so an even count means that the last one is light. What is returned
    // is empty or begins and ends with a bar.
    if (!runs.empty() && runs.size() % 2 == 0) runs.pop_back();  // the light margin after the last bar
    return runs;
}

// zint's own bars and spaces for the data, in modules.
std::vector<int> zint_module_runs(int symbology, int option_2, const std::string& data) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->option_2 = option_2;
    std::vector<bool> modules;
    // Codes below ZINT_ERROR are success or warnings, and both leave a usable symbol. After an
    // error the modules stay empty, and so does the result.
    if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size())) < ZINT_ERROR) {
        // The first row is enough for a linear symbol. Modules are packed eight to a byte, lowest
        // bit first: column 10 is bit 2 of byte 1.
        for (int column = 0; column < symbol->width; ++column)
            modules.push_back(((symbol->encoded_data[0][column >> 3] >> (column & 7)) & 1) != 0);
    }
    ZBarcode_Delete(symbol);
    return dark_light_runs(modules);
}

// True when some row of the page shows exactly those runs, each module drawn
// 1 to 4 dots wide.
bool page_shows(const std::string& png, const std::vector<int>& module_runs) {
    // cairo reports an unreadable file through the surface's status, not a null pointer, so the
    // surface is destroyed on either path and the answer is false.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    bool found = false;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* pixels = cairo_image_surface_get_data(surface);
        for (int y = 0; y < height && !found; ++y) {
            std::vector<bool> dark(static_cast<std::size_t>(width));
            for (int x = 0; x < width; ++x) {
                // Rows are stride bytes apart, which can be more than the width needs.
                const unsigned char* p = pixels + y * stride + 4 * x;  // B G R A, little-endian
                // Dark means an average below 128: three times 127 is 381 and counts as dark,
                // three times 128 is 384 and does not.
                dark[static_cast<std::size_t>(x)] = (p[0] + p[1] + p[2]) < 3 * 128;
            }
            const std::vector<int> runs = dark_light_runs(dark);
            for (int scale = 1; scale <= 4 && !found; ++scale) {
                std::vector<int> wanted;
                for (int r : module_runs) wanted.push_back(r * scale);
                // Even positions are bars, and the pattern begins with a bar, so steps of two
                // never compare bars with spaces. Module runs 2 1 1 at scale 3 are sought as 6 3
                // 3, with other runs allowed on either side. An empty pattern would match at once.
                for (std::size_t at = 0; at + wanted.size() <= runs.size() && !found; at += 2)
                    found = std::equal(wanted.begin(), wanted.end(),
                                       runs.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }
    cairo_surface_destroy(surface);
    return found;
}

struct ZintPattern {
    const char* symbology;
    int zint_symbology;
    int option_2;
    std::string data;
};

void PrintTo(const ZintPattern& p, std::ostream* os) { *os << p.symbology; }

class UndecodableBarcode : public SampleReceipt, public ::testing::WithParamInterface<ZintPattern> {};

TEST_P(UndecodableBarcode, ShowsLibzintsOwnPattern) {
    ASSERT_EQ(0, parallel().outcome.exit_status) << parallel().outcome.err;
    const ZintPattern& p = GetParam();
    const std::vector<int> module_runs = zint_module_runs(p.zint_symbology, p.option_2, p.data);
    // Catches a failed encoding, whose empty pattern page_shows would report as found.
    ASSERT_GT(module_runs.size(), 10u);
    EXPECT_TRUE(page_shows(parallel().out() + "/page-001.png", module_runs));
    // And the test can tell: a different number is not on the page.
    EXPECT_FALSE(page_shows(parallel().out() + "/page-001.png",
                            zint_module_runs(p.zint_symbology, p.option_2, p.data + "9")));
}

INSTANTIATE_TEST_SUITE_P(NeitherDecoderReads, UndecodableBarcode,
                         ::testing::Values(ZintPattern{"MSI", BARCODE_MSI_PLESSEY,
                                                       1 /* modulo-10 check digit */, "1234567"},
                                           ZintPattern{"Plessey", BARCODE_PLESSEY, 0, "12AB"}),
                         [](const auto& info) { return std::string(info.param.symbology); });

}  // namespace
