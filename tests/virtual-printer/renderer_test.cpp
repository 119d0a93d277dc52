// The pictures the renderer draws, checked by reading them back.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "barcode_symbol.h"
#include "core_test_support.h"
#include "page_renderer.h"
#include "printer_output.h"
#include "programs.h"

namespace quenda::vprinter {
namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    int black_pixels = 0;
};

Picture read_png(const fs::path& file) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create_from_png(file.c_str()), cairo_surface_destroy);
    Picture p;
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return p;
    p.width = cairo_image_surface_get_width(s.get());
    p.height = cairo_image_surface_get_height(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint32_t px;
            std::memcpy(&px, data + y * stride + 4 * x, 4);
            if ((px & 0xFFFFFF) == 0) ++p.black_pixels;
        }
    return p;
}

// Feeds bytes, finishes and writes pages and transcript into dir.
std::unique_ptr<PrinterCore> print_into(const fs::path& dir, const std::string& bytes) {
    static ManualClock clock;
    auto core = std::make_unique<PrinterCore>(Settings{}, clock.source());
    core->feed(bytes);
    core->finish();
    std::string error;
    EXPECT_TRUE(write_output(*core, dir, &error)) << error;
    return core;
}

const std::string kBarcodeLayout("\x1D\x68\x50\x1D\x77\x03\x1D\x48\x02\x1D\x66\x00\x1D\x6B\x84\x00\x00", 17);

TEST(Renderer, WritesEachPageAndTheTranscript) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    const auto core = print_into(dir, std::string("one\n\x1B\x6D"
                                                  "two\nthree\n\x1B\x7E\x31\x00"
                                                  "AUTH\r\x1B\x7E\x30",
                                                  26));
    ASSERT_EQ(core->pages().size(), 3u);
    const struct {
        const char* file;
        int height;
    } expected[] = {{"page-001.png", 24 + 24}, {"document-001.png", 24 + 24}, {"page-002.png", 24 + 48}};
    for (const auto& e : expected) {
        const Picture p = read_png(dir / e.file);
        EXPECT_EQ(p.width, kPaperWidthDots) << e.file;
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
    EXPECT_EQ(blank.width, kPaperWidthDots);
    EXPECT_EQ(blank.black_pixels, 0);
}

TEST(Renderer, GraphicCharacterDotsAreDrawnOneToOne) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    // 16 columns, all 16 dots set: a 16 x 16 black square.
    print_into(dir, std::string("\x1B\x5E\x10\x00", 4) + std::string(32, '\xFF'));
    EXPECT_EQ(read_png(dir / "page-001.png").black_pixels, 256);
}

TEST(Renderer, APageTooTallForOnePictureGoesOnInTheNext) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    // 3000 lines of 24 dots, no cut: more than twice what one picture holds.
    std::string job;
    for (int i = 0; i < 3000; ++i) job += "line " + std::to_string(i) + "\n";
    const auto core = print_into(dir, job +
                                          "\x1B\x77"
                                          "next\n");
    ASSERT_EQ(core->pages().size(), 2u);
    int lines_drawn = 0;
    for (const char* file : {"page-001.png", "page-001-2.png", "page-001-3.png"}) {
        const Picture p = read_png(dir / file);
        ASSERT_EQ(p.width, kPaperWidthDots) << file;
        EXPECT_LE(p.height, 32767) << file;
        EXPECT_EQ((p.height - 24) % 24, 0) << file;  // whole lines between the margins
        lines_drawn += (p.height - 24) / 24;
    }
    EXPECT_EQ(lines_drawn, 3000);
    EXPECT_FALSE(fs::exists(dir / "page-001-4.png"));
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
    ASSERT_EQ(read_png(png).width, kPaperWidthDots);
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
     std::string("\x1D\x6B\x49\x0B"
                 "Hello-12345",
                 15),
     "Hello-12345"},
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
        ASSERT_EQ(read_png(png).width, kPaperWidthDots);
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
        const EncodedBarcode e = encode_barcode(b, kPaperWidthDots);
        EXPECT_TRUE(e.ok) << c.data << ": " << e.error;
        EXPECT_EQ(e.human_readable, c.text) << c.data;
    }
}

TEST(BarcodeSymbol, TooWideSymbolGetsThinnerModules) {
    Barcode b;
    b.symbology = Symbology::code128;
    b.data = std::string(28, 'A');
    b.layout.module_dots = 4;
    const EncodedBarcode e = encode_barcode(b, kPaperWidthDots);
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_LT(e.module_dots, 4);
    EXPECT_LE(e.width, kPaperWidthDots);
}

TEST(Renderer, DataTheSymbologyCannotTakeGivesAMarkedBoxNotACrash) {
    const quenda_test::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    print_into(dir, std::string("\x1D\x6B\x02"
                                "12AB\0",
                                8));
    const Picture p = read_png(dir / "page-001.png");
    EXPECT_EQ(p.width, kPaperWidthDots);
    EXPECT_EQ(p.height, 24 + 12 + 48);
    EXPECT_GT(p.black_pixels, 1000);  // the frame and the message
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
        EXPECT_EQ(read_png(dir / "out" / f).width, kPaperWidthDots) << f;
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
