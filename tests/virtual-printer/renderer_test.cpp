// The pictures the renderer draws, checked by reading them back.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "barcode_symbol.h"
#include "core_test_support.h"
#include "output_directory.h"
#include "page_renderer.h"
#include "printer_output.h"
#include "programs.h"

namespace quenda::vprinter {
namespace {

namespace fs = std::filesystem;

// A picture's print area (its edges left out unless asked for), as dots.
struct Picture {
    int width = 0, height = 0;  // the whole picture's
    int black_pixels = 0;
    int area_width = 0;
    std::vector<bool> black;  // row after row
    bool at(int x, int y) const { return black[static_cast<size_t>(y * area_width + x)]; }
};

Picture read_png(const fs::path& file, bool with_edges = false) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create_from_png(file.c_str()), cairo_surface_destroy);
    Picture p;
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return p;
    p.width = cairo_image_surface_get_width(s.get());
    p.height = cairo_image_surface_get_height(s.get());
    const int edge = with_edges ? 0 : std::min(kPaperEdgeDots, p.width / 2);
    p.area_width = p.width - 2 * edge;
    const int stride = cairo_image_surface_get_stride(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    for (int y = 0; y < p.height; ++y)
        for (int x = edge; x < p.width - edge; ++x) {
            uint32_t px;
            std::memcpy(&px, data + y * stride + 4 * x, 4);
            p.black.push_back((px & 0xFFFFFF) == 0);
            if (p.black.back()) ++p.black_pixels;
        }
    return p;
}

// What a job printed: how many pages (receipts and documents) and the
// transcript, as read back from transcript.txt.
struct Printed {
    int pages = 0;
    std::vector<std::string> transcript;
};

// Feeds bytes to a core whose pages and transcript go into dir as they are
// printed, as the program writes them, and finishes.
Printed print_into(const fs::path& dir, const std::string& bytes) {
    static ManualClock clock;
    PrinterCore core(Settings{}, clock.source());
    std::string error;
    std::optional<OutputDirectory> out = OutputDirectory::open(dir, &error);
    EXPECT_TRUE(out) << error;
    if (!out) return {};
    PrinterOutput output(std::move(*out));
    output.attach(core);
    core.feed(bytes);
    core.finish();
    EXPECT_TRUE(output.finish(&error)) << error;
    Printed printed{output.pages_written(), {}};
    std::ifstream transcript(dir / "transcript.txt");
    for (std::string line; std::getline(transcript, line);) printed.transcript.push_back(line);
    return printed;
}

const std::string kBarcodeLayout("\x1D\x68\x50\x1D\x77\x03\x1D\x48\x02\x1D\x66\x00\x1D\x6B\x84\x00\x00", 17);

TEST(Renderer, WritesEachPageAndTheTranscript) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    const Printed printed = print_into(dir, std::string("one\n\x1B\x6D"
                                                        "two\nthree\n\x1B\x7E\x31\x00"
                                                        "AUTH\r\x1B\x7E\x30",
                                                        26));
    ASSERT_EQ(printed.pages, 3);
    const struct {
        const char* file;
        int height;
    } expected[] = {{"page-001.png", 24 + 24}, {"document-001.png", 24 + 24}, {"page-002.png", 24 + 48}};
    for (const auto& e : expected) {
        const Picture p = read_png(dir / e.file);
        EXPECT_EQ(p.width, kPictureWidthDots) << e.file;
        EXPECT_EQ(p.height, e.height) << e.file;
        EXPECT_GT(p.black_pixels, 20) << e.file;  // letters were drawn
    }
    std::ifstream t(dir / "transcript.txt");
    std::string first;
    std::getline(t, first);
    EXPECT_EQ(first, "text \"one\"");
}

TEST(Renderer, BlankLineIsWhiteAndLettersAreBlack) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    print_into(dir, "\n\n");
    const Picture blank = read_png(dir / "page-001.png");
    EXPECT_EQ(blank.width, kPictureWidthDots);
    EXPECT_EQ(blank.black_pixels, 0);
}

TEST(Renderer, GraphicCharacterDotsAreDrawnOneToOne) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    // 16 columns, all 16 dots set: a 16 x 16 black square.
    print_into(dir, std::string("\x1B\x5E\x10\x00", 4) + std::string(32, '\xFF'));
    EXPECT_EQ(read_png(dir / "page-001.png").black_pixels, 256);
}

// The outermost column on each side is dotted (the paper's edge), with blank
// paper inside it; the last rows show the cut: a solid line for a full cut,
// 8-dot dashes for a partial one, nothing when the paper was not cut.
TEST(Renderer, APictureShowsThePapersEdgesAndHowItWasCut) {
    enum class Cut { none, full, partial };
    const struct {
        const char* bytes;
        const char* file;
        Cut cut;
    } cases[] = {
        {"A\n\x1B\x77", "page-001.png", Cut::full},
        {"A\n\x1B\x6D", "page-001.png", Cut::partial},
        {"A\n", "page-001.png", Cut::none},
        {"\x1B\x7E\x31"
         "A\r\x1B\x7E\x30",
         "document-001.png", Cut::none},
    };
    for (const auto& c : cases) {
        const quenda_test::ScratchDirectory scratch;
        const fs::path dir = scratch.path();
        print_into(dir, c.bytes);
        const Picture p = read_png(dir / c.file, true);
        ASSERT_EQ(p.area_width, kPictureWidthDots) << c.bytes;
        const int cut_rows = c.cut == Cut::none ? 0 : kCutLineDots;
        int wrong = 0;
        for (int y = 0; y < p.height - cut_rows; ++y)
            for (int x : {0, 1, kPaperEdgeDots - 1, p.width - kPaperEdgeDots, p.width - 2, p.width - 1}) {
                const bool edge = (x == 0 || x == p.width - 1) && y % 2 == 0;
                wrong += p.at(x, y) != edge;
            }
        for (int y = p.height - cut_rows; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) wrong += p.at(x, y) != (c.cut == Cut::full || (x / 8) % 2 == 1);
        EXPECT_EQ(wrong, 0) << c.bytes;
    }
}

TEST(Renderer, APageTooTallForOnePictureGoesOnInTheNext) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    // 3000 lines of 24 dots, no cut: more than twice what one picture holds.
    std::string job;
    for (int i = 0; i < 3000; ++i) job += "line " + std::to_string(i) + "\n";
    const Printed printed = print_into(dir, job +
                                                "\x1B\x77"
                                                "next\n");
    ASSERT_EQ(printed.pages, 2);
    int lines_drawn = 0;
    for (const char* file : {"page-001.png", "page-001-2.png", "page-001-3.png"}) {
        const Picture p = read_png(dir / file);
        ASSERT_EQ(p.width, kPictureWidthDots) << file;
        EXPECT_LE(p.height, 32767) << file;
        EXPECT_EQ((p.height - 24) % 24, 0) << file;  // whole lines between the margins
        lines_drawn += (p.height - 24) / 24;
    }
    EXPECT_EQ(lines_drawn, 3000);
    EXPECT_FALSE(fs::exists(dir / "page-001-4.png"));
    // Only the page's last picture shows its cut.
    const Picture first = read_png(dir / "page-001.png", true), last = read_png(dir / "page-001-3.png", true);
    EXPECT_FALSE(first.at(first.width / 2, first.height - 1));
    EXPECT_TRUE(last.at(last.width / 2, last.height - 1));
    EXPECT_EQ(read_png(dir / "page-002.png").height, 24 + 24);
}

struct LinearCase {
    const char* name;
    std::string command;
    std::string decoded;  // what zbarimg --raw prints
};

class LinearBarcodePicture : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearBarcodePicture, DecodesWithTheCheckDigitTheSymbologyNeeds) {
    if (!quenda_test::on_path("zbarimg"))
        GTEST_SKIP() << "zbarimg is not installed (Debian package zbar-tools)";
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    print_into(dir, kBarcodeLayout + GetParam().command);
    const fs::path png = dir / "page-001.png";
    ASSERT_EQ(read_png(png).width, kPictureWidthDots);
    EXPECT_EQ(quenda_test::run({"zbarimg", "--raw", "-q", png}).out, GetParam().decoded + "\n");
}

const LinearCase kLinear[] = {
    {"ean13",
     std::string("\x1D\x6B\x02"
                 "590123412345\0",
                 16),
     "5901234123457"},
    // ... and a UPC-E symbol as its UPC-A expansion, likewise.
    {"upc_e",
     std::string("\x1D\x6B\x01"
                 "123456\0",
                 10),
     "0012345000065"},
    {"ean8",
     std::string("\x1D\x6B\x03"
                 "1234567\0",
                 11),
     "12345670"},
    // zbarimg reports a UPC-A symbol as the EAN-13 with a leading 0.
    {"upc_a",
     std::string("\x1D\x6B\x00"
                 "01234567890\0",
                 15),
     "0012345678905"},
    {"code128",
     std::string("\x1D\x6B\x49\x06"
                 "Hi-123",
                 10),
     "Hi-123"},
    {"code39",
     std::string("\x1D\x6B\x04"
                 "AB-12\0",
                 9),
     "AB-12"},
    {"code93",
     std::string("\x1D\x6B\x48\x04"
                 "AB12",
                 8),
     "AB12"},
    {"itf",
     std::string("\x1D\x6B\x05"
                 "123456\0",
                 10),
     "123456"},
    {"codabar",
     std::string("\x1D\x6B\x06"
                 "A1234B\0",
                 10),
     "A1234B"},
    {"isbn_13",
     std::string("\x1D\x6B\x15"
                 "978-3-16-148410\0",
                 19),
     "9783161484100"},
    {"isbn_10",
     std::string("\x1D\x6B\x15"
                 "3-16-148410\0",
                 15),
     "9783161484100"},
    {"isbn_with_check",
     std::string("\x1D\x6B\x15"
                 "978 3 16 148410 0\0",
                 21),
     "9783161484100"},
};

INSTANTIATE_TEST_SUITE_P(All, LinearBarcodePicture, ::testing::ValuesIn(kLinear),
                         [](const auto& info) { return std::string(info.param.name); });

// The transcript line of the first command that prints a barcode or PDF417.
std::string barcode_line(const Printed& printed) {
    for (const std::string& line : printed.transcript)
        if (line.rfind("1D 6B", 0) == 0 && line.rfind("1D 6B 84", 0) != 0) return line;
    return {};
}

// Where a picture's row crosses a barcode's bars.
struct BarRow {
    int first = -1, last = -1;  // the first and last black dot
    int narrowest = 0;          // the narrowest bar or space between them
};

BarRow bar_row(const Picture& p, int y) {
    BarRow r;
    for (int x = 0; x < p.area_width; ++x)
        if (p.at(x, y)) {
            if (r.first < 0) r.first = x;
            r.last = x;
        }
    for (int x = r.first, run = 1; r.first >= 0 && x <= r.last; ++x, ++run)
        if (x == r.last || p.at(x + 1, y) != p.at(x, y)) {
            r.narrowest = r.narrowest ? std::min(r.narrowest, run) : run;
            run = 0;
        }
    return r;
}

// A PDF417 is drawn with the modules sent and reads back, its line naming
// any value printed other than sent; one too wide is not printed.
TEST(Pdf417Picture, IsDrawnWithTheModulesSentOrSaysWhy) {
    if (!quenda_test::on_path("ZXingReader"))
        GTEST_SKIP() << "ZXingReader is not installed (Debian package zxing-cpp-tools)";
    const struct {
        const char* parameters;  // error correction, height, width, columns
        int module;              // 0: not printed
        const char* note;        // ends the command's transcript line
    } cases[] = {
        {"\x02\x03\x02\x00", 3, "columns 0"},
        {"\x04\x02\x02\x02", 3, "columns 2"},
        {"\x02\x03\x01\x03", 2, "columns 3"},
        // Out of range: the nearest values, and the columns error level 8 needs.
        // Too wide: a row is 17 modules a column and 69 more, after a left
        // quiet zone of 10.
        {"\x09\x00\x00\x02", 2, "columns 2, printed with error correction 8, height 1, width 1, 6 columns"},
        {"\x08\x03\x04\x02", 0,
         "columns 2, not printed: 905 dots wide with its quiet zone at module width 5 and 6 columns, 576 "
         "from "
         "the margin to the paper's edge"},
        {"\x02\x03\x01\x1E", 0,
         "columns 30, not printed: 1178 dots wide with its quiet zone at module width 2, 576 from the margin "
         "to the paper's edge"},
    };
    for (const auto& c : cases) {
        const quenda_test::ScratchDirectory scratch;
        const fs::path dir = scratch.path();
        const Printed printed =
            print_into(dir, std::string("\x1D\x6B\x80", 3) + std::string(c.parameters, 4) +
                                std::string("\x0E\x00Hello, PDF417!", 16));
        const std::string line = barcode_line(printed);
        EXPECT_TRUE(line.ends_with(c.note)) << line;
        const fs::path png = dir / "page-001.png";
        ASSERT_EQ(read_png(png).width, kPictureWidthDots);
        const std::string out = quenda_test::run({"ZXingReader", "-format", "PDF417", png}).out;
        if (!c.module) {
            EXPECT_EQ(out.find("Text:"), std::string::npos) << line;
            continue;
        }
        EXPECT_NE(out.find("Text:       \"Hello, PDF417!\""), std::string::npos) << line << "\n" << out;
        const BarRow row = bar_row(read_png(png), 12 + 6 + 1);
        EXPECT_EQ(row.first, 10 * c.module) << line;
        EXPECT_EQ(row.narrowest, c.module) << line;
    }
}

// The error correction level as ZXingReader reports it. zxing-cpp 1.x (Debian 12) prints the
// level itself; 2.x (Debian 13) prints the share of the symbol's codewords that correct errors
// (level L adds 2^(L+1) of them), which grows with the level: each level still reads differently.
struct Pdf417Level {
    int level;
    const char* level_1x;
    const char* share_2x;
};

const Pdf417Level kPdf417Levels[] = {
    {0, "0", "14%"},
    {1, "1", "25%"},
    {2, "2", "40%"},
    {3, "3", "59%"},
};

// The major version of the ZXingReader on PATH: 2.x answers -version, 1.x takes it for a file.
int zxing_reader_major() {
    const std::string out = quenda_test::run({"ZXingReader", "-version"}).out;
    const std::string prefix = "ZXingReader ";
    return out.rfind(prefix, 0) == 0 ? std::atoi(out.c_str() + prefix.size()) : 1;
}

TEST(Pdf417Picture, DecodesWithZXingAtEachErrorCorrectionLevel) {
    if (!quenda_test::on_path("ZXingReader"))
        GTEST_SKIP() << "ZXingReader is not installed (Debian package zxing-cpp-tools)";
    const int major = zxing_reader_major();
    for (const Pdf417Level& c : kPdf417Levels) {
        const quenda_test::ScratchDirectory scratch;
        const fs::path dir = scratch.path();
        print_into(dir, std::string("\x1D\x6B\x80") + char(c.level) +
                            std::string("\x03\x02\x00\x0E\x00"
                                        "Hello, PDF417!",
                                        20));
        const fs::path png = dir / "page-001.png";
        ASSERT_EQ(read_png(png).width, kPictureWidthDots);
        const std::string out = quenda_test::run({"ZXingReader", "-format", "PDF417", png}).out;
        EXPECT_NE(out.find("Text:       \"Hello, PDF417!\""), std::string::npos) << out;
        const std::string level = std::string("EC Level:   ") + (major >= 2 ? c.share_2x : c.level_1x) + "\n";
        EXPECT_NE(out.find(level), std::string::npos)
            << "level " << c.level << ", ZXingReader " << major << ".x:\n"
            << out;
    }
}

// The text printed with the bars shows which check characters were added;
// for symbologies the decoders above do not read.
TEST(BarcodeSymbol, HumanReadableTextShowsTheAddedCheckDigits) {
    const struct {
        Symbology symbology;
        const char* data;
        const char* text;
    } cases[] = {
        {Symbology::msi, "1234", "12344"},       {Symbology::ean13, "590123412345", "5901234123457"},
        {Symbology::code39, "ab-12", "*AB-12*"}, {Symbology::itf, "12345", "012345"},
        {Symbology::codabar, "1234", "A1234B"},
    };
    for (const auto& c : cases) {
        Barcode b;
        b.symbology = c.symbology;
        b.data = c.data;
        const EncodedBarcode e = encode_barcode(b);
        EXPECT_TRUE(e.drawn()) << c.data << ": " << e.error;
        EXPECT_EQ(e.human_readable, c.text) << c.data;
    }
}

// A barcode not printed leaves a frame from its margin (or half the paper
// from the edge, nearer than that) to the edge, its reason wrapped inside;
// its command's line says the same.
TEST(Renderer, ABarcodeNotPrintedShowsWhyInsideItsFrame) {
    const struct {
        int margin;
        std::string command;
        const char* says;
    } cases[] = {
        {0,
         std::string("\x1D\x6B\x02"
                     "12AB\0",
                     8),
         "EAN-13, not printed, the data refused: "},
        {575,
         std::string("\x1D\x6B\x02"
                     "12AB\0",
                     8),
         "EAN-13, not printed, the data refused: "},
        {300, std::string("\x1D\x6B\x49\x14") + std::string(20, 'W'),
         "Code 128, not printed: 795 dots wide with its quiet zone at module width 3, 276 from the margin to "
         "the paper's edge"},
    };
    for (const auto& c : cases) {
        const quenda_test::ScratchDirectory scratch;
        const fs::path dir = scratch.path();
        const Printed printed =
            print_into(dir, std::string("\x1D\x6B\x84", 3) + static_cast<char>(c.margin % 256) +
                                static_cast<char>(c.margin / 256) + c.command);
        EXPECT_NE(barcode_line(printed).find(c.says), std::string::npos) << barcode_line(printed);
        const Picture p = read_png(dir / "page-001.png");
        ASSERT_EQ(p.width, kPictureWidthDots);
        const int left = std::min(c.margin, kPaperWidthDots / 2);
        const int top = 12 + 6, bottom = p.height - 12 - 6;  // the frame's rows
        int inside = 0, outside = 0, near_the_edge = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.area_width; ++x) {
                if (!p.at(x, y)) continue;
                const bool frame = y >= top && y < bottom && x >= left && x < p.area_width;
                const bool within = y >= top + 3 && y < bottom - 3 && x >= left + 3 && x < p.area_width - 3;
                if (!frame) ++outside;
                if (within) ++inside;
                if (within && x >= p.area_width - 6) ++near_the_edge;  // a letter running into the frame
            }
        EXPECT_EQ(outside, 0) << c.margin;
        EXPECT_EQ(near_the_edge, 0) << c.margin;
        EXPECT_GT(inside, 500) << c.margin;  // the reason's letters
    }
}

using FitCase = std::tuple<LinearCase, int, int>;  // the symbol, its margin, its module width
class BarcodeNearTheEdge : public ::testing::TestWithParam<FitCase> {};

std::string barcode_job(const LinearCase& symbol, int margin, int module) {
    return std::string("\x1D\x68\x50\x1D\x48\x02\x1D\x77", 8) + static_cast<char>(module) + "\x1D\x6B\x84" +
           static_cast<char>(margin % 256) + static_cast<char>(margin / 256) + symbol.command;
}

// Each symbol of the table above fits at margin 0 with any module width: there its bars give its
// width; further right it is drawn, whole, with the modules sent exactly
// when its left quiet zone and bars still fit, and is otherwise not printed,
// its line saying so.
TEST_P(BarcodeNearTheEdge, IsDrawnWithTheModulesSentOrSaysWhy) {
    if (!quenda_test::on_path("zbarimg"))
        GTEST_SKIP() << "zbarimg is not installed (Debian package zbar-tools)";
    const auto& [symbol, margin, module] = GetParam();
    const int quiet = 10 * module;
    const int bar_y = 12 + 6 + 40;  // halfway down the bars

    const quenda_test::ScratchDirectory scratch;
    print_into(fs::path(scratch.path()) / "alone", barcode_job(symbol, 0, module));
    const BarRow alone = bar_row(read_png(fs::path(scratch.path()) / "alone" / "page-001.png"), bar_y);
    ASSERT_EQ(alone.first, quiet);
    const int bars = alone.last + 1 - alone.first;

    const fs::path dir = fs::path(scratch.path()) / "at-margin";
    const Printed printed = print_into(dir, barcode_job(symbol, margin, module));
    const fs::path png = dir / "page-001.png";
    const Picture picture = read_png(png);
    ASSERT_EQ(picture.width, kPictureWidthDots);
    const std::string line = barcode_line(printed);
    const quenda_test::Outcome decoded = quenda_test::run({"zbarimg", "--raw", "-q", png});
    if (margin + quiet + bars <= kPaperWidthDots) {
        EXPECT_EQ(decoded.out, symbol.decoded + "\n") << line;
        const BarRow row = bar_row(picture, bar_y);
        EXPECT_EQ(row.first, margin + quiet);
        EXPECT_EQ(row.last + 1 - row.first, bars);
        EXPECT_EQ(row.narrowest, module);
        EXPECT_EQ(line.find(", not printed"), std::string::npos) << line;
    } else {
        EXPECT_EQ(decoded.out, "") << line;
        EXPECT_NE(
            line.find(", not printed: " + std::to_string(quiet + bars) +
                      " dots wide with its quiet zone at module width " + std::to_string(module) + ", " +
                      std::to_string(kPaperWidthDots - margin) + " from the margin to the paper's edge"),
            std::string::npos)
            << line;
    }
}

INSTANTIATE_TEST_SUITE_P(All, BarcodeNearTheEdge,
                         ::testing::Combine(::testing::ValuesIn(kLinear),
                                            ::testing::Values(0, 300, 450, 520, 575),
                                            ::testing::Values(2, 3, 4)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_margin" +
                                    std::to_string(std::get<1>(info.param)) + "_module" +
                                    std::to_string(std::get<2>(info.param));
                         });

// The symbols kept from one barcode to the next are told apart by their
// whole layout: the same data at another margin is fitted afresh.
TEST(Renderer, TheSameBarcodeAtAnotherMarginIsFittedAfresh) {
    const LinearCase& code128 = kLinear[4];
    ASSERT_STREQ(code128.name, "code128");
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    const Printed printed = print_into(
        dir, barcode_job(code128, 0, 3) + barcode_job(code128, 520, 3) + barcode_job(code128, 100, 3));
    std::vector<std::string> notes;
    for (const std::string& line : printed.transcript)
        if (line.rfind("1D 6B 49", 0) == 0) notes.push_back(line.substr(line.find("Code 128")));
    EXPECT_EQ(notes,
              (std::vector<std::string>{"Code 128",
                                        "Code 128, not printed: 333 dots wide with its quiet zone at module "
                                        "width 3, 56 from the margin to the paper's edge",
                                        "Code 128"}));
    // Both drawn, each at its own margin: rows of bars begin 30 dots in, and 130.
    const Picture p = read_png(dir / "page-001.png");
    int at_0 = 0, at_100 = 0;
    for (int y = 0; y < p.height; ++y) {
        const BarRow row = bar_row(p, y);
        if (row.narrowest != 3) continue;
        at_0 += row.first == 30;
        at_100 += row.first == 130;
    }
    EXPECT_GE(at_0, 80);
    EXPECT_GE(at_100, 80);
}

}  // namespace
}  // namespace quenda::vprinter

namespace quenda::vprinter {
namespace {

TEST(RenderProgram, WritesPagesAndTranscriptFromAFile) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    const fs::path input = dir / "job.bin";
    {
        std::ofstream(input, std::ios::binary) << std::string(
            "Hi\n\x1B\x77"
            "doc\x1B\x7E\x31\x00"
            "X\r\x1B\x7E\x30",
            17);
    }
    const quenda_test::Outcome render = quenda_test::run(
        {QUENDA_VPRINTER_PROGRAM, "render", "--out", dir / "out", "--input", input, "codepage=latin1"});
    EXPECT_EQ(render.out, "3 page(s), 8 transcript line(s) in " + (dir / "out").string() + "\n");
    EXPECT_EQ(render.exit_status, 0) << render.err;
    for (const char* f : {"page-001.png", "page-002.png", "document-001.png"})
        EXPECT_EQ(read_png(dir / "out" / f).width, kPictureWidthDots) << f;
    std::ifstream t(dir / "out" / "transcript.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(t, l);) lines.push_back(l);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"text \"Hi\"", "0A  line feed", "1B 77  full cut", "text \"doc\"",
                                        "1B 7E 31 00  document mode on, printing on the document",
                                        "text \"X\"", "0D  carriage return", "1B 7E 30  document mode off"}));
}

TEST(RenderProgram, RefusesAnUnknownSetting) {
    const quenda_test::Outcome render =
        quenda_test::run({QUENDA_VPRINTER_PROGRAM, "render", "--out", "/nonexistent", "drawer=ajar"});
    EXPECT_EQ(render.out + render.err, "render: unknown value \"ajar\" for drawer (open, closed)\n");
    EXPECT_EQ(render.exit_status, 2);
}

}  // namespace
}  // namespace quenda::vprinter
