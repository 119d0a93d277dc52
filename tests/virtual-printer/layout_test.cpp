// How received bytes become pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core_test_support.h"

namespace quenda::vprinter {
namespace {

// Feeds the whole input in one call. finish is needed for input that does not end in a cut, as it
// closes the page still open.
std::vector<Page> pages_of(const std::string& bytes, Settings settings = {}) {
    ManualClock clock;
    PrinterCore core(settings, clock.source());
    core.feed(bytes);
    core.finish();
    return core.pages();
}

TextLine line(std::vector<LineRun> runs) { return TextLine{std::move(runs)}; }
TextRun run(int x, std::u32string letters, TextStyle style = {}) { return TextRun{x, style, letters}; }

TEST(Layout, CutsEndPagesAndTheRestEndsAtFinish) {
    const auto pages = pages_of("one\n\x1B\x6Dtwo\n\x1B\x77\x1B\x77three");
    ASSERT_EQ(pages.size(), 3u);  // a cut of an empty page makes none
    EXPECT_EQ(pages[0].end, PageEnd::partial_cut);
    EXPECT_EQ(pages[1].end, PageEnd::full_cut);
    EXPECT_EQ(pages[2].end, PageEnd::end_of_input);
    EXPECT_EQ(pages[0].items, std::vector<PageItem>{line({run(0, U"one")})});
    EXPECT_EQ(pages[2].items, std::vector<PageItem>{line({run(0, U"three")})});
    // The number is 3 and not 4 because the second of the two cuts in a row, with nothing printed
    // between them, uses up no number.
    EXPECT_EQ(page_file_name(pages[2]), "page-003.png");
}

// A line feed on an empty line gives an empty line, while a carriage return there gives none.
// After a return that ended a line, the line feed of the pair adds nothing: in a\r\r\n the first
// return ends the line, and neither the second return nor the feed makes another.
TEST(Layout, LineEndings) {
    const struct {
        const char* bytes;
        std::vector<PageItem> items;
    } cases[] = {
        {"a\n\nb\n", {line({run(0, U"a")}), line({}), line({run(0, U"b")})}},
        {"a\r\nb\r\n", {line({run(0, U"a")}), line({run(0, U"b")})}},
        {"a\rb\r", {line({run(0, U"a")}), line({run(0, U"b")})}},
        {"\r\n", {line({})}},
        {"a\r\r\n", {line({run(0, U"a")})}},
    };
    for (const auto& c : cases) {
        const auto pages = pages_of(c.bytes);
        ASSERT_EQ(pages.size(), 1u) << c.bytes;
        EXPECT_EQ(pages[0].items, c.items) << c.bytes;
    }
}

// The line lengths agree with a paper width of 576 dots: 48 letters of 12 dots, 64 of 9, 24 of 24
// and 32 of 18. Prefixes holding a zero byte need an explicit length, or the string would stop
// there.
TEST(Layout, StylesSetLetterWidthAndWrapAtThePaperEdge) {
    const struct {
        std::string prefix;
        size_t letters_per_line;
        TextStyle style;
    } cases[] = {
        {"", 48, {}},
        {std::string("\x1B\x0F\x00", 3), 64, {.condensed = true}},
        {std::string("\x1B\x57\x01", 3), 24, {.expanded = true}},
        {std::string("\x1B\x0F\x00\x1B\x57\x01", 6), 32, {.condensed = true, .expanded = true}},
    };
    for (const auto& c : cases) {
        const std::u32string first(c.letters_per_line, U'x');
        const auto pages = pages_of(c.prefix + std::string(c.letters_per_line + 2, 'x'));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].items,
                  (std::vector<PageItem>{line({run(0, first, c.style)}), line({run(0, U"xx", c.style)})}))
            << c.letters_per_line;
    }
}

// Emphasis, slant and underline leave the letters 12 dots wide, so the runs start at 0, 24, 48 and
// 60. Two commands in a row make one new run, with no empty run between. The literals are split
// because c, e and f would be read as further digits of the hex escape before them.
TEST(Layout, StyleChangesStartNewRunsAtTheRightPlace) {
    const auto pages =
        pages_of(std::string("ab\x1B\x45"
                             "cd\x1B\x34\x1B\x2D\x01"
                             "e\x12\x1B\x46\x1B\x35\x1B\x2D\x00"
                             "f",
                             21));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].items,
              std::vector<PageItem>{line({run(0, U"ab"), run(24, U"cd", {.emphasized = true}),
                                          run(48, U"e", {.italic = true, .emphasized = true, .underline = 1}),
                                          run(60, U"f")})});
}

// Byte E4 tells the three settings apart; 80 and 81 are the same in cp850 and cp437. latin1 takes
// each byte as the code point of the same value, so even control characters are kept as letters.
TEST(Layout, CodePageMapsHighBytes) {
    const struct {
        const char* setting;
        std::u32string letters;
    } cases[] = {
        {"codepage=cp850", U"\u00C7\u00FC\u00F5\u00F1"},
        {"codepage=cp437", U"\u00C7\u00FC\u03A3\u00F1"},
        {"codepage=latin1", U"\u0080\u0081\u00E4\u00A4"},
    };
    for (const auto& c : cases) {
        Settings s;
        ASSERT_TRUE(s.apply(c.setting, nullptr));
        const auto pages = pages_of("\x80\x81\xE4\xA4", s);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].items, std::vector<PageItem>{line({run(0, c.letters)})}) << c.setting;
    }
}

// The receipt line stays open while the document is printed, so both its parts end up in one run.
// The document comes first in the list because leaving document mode finishes it, while the
// receipt waits for finish.
TEST(Layout, DocumentModeTextGoesOnItsOwnPage) {
    const auto pages = pages_of(std::string("before ") + std::string("\x1B\x7E\x31\x00", 4) +
                                "AUTH\r\x1B\x7E\x30"
                                "after\n");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].kind, PageKind::document);
    EXPECT_EQ(pages[0].end, PageEnd::document_out);
    EXPECT_EQ(page_file_name(pages[0]), "document-001.png");
    EXPECT_EQ(pages[0].items, std::vector<PageItem>{line({run(0, U"AUTH")})});
    EXPECT_EQ(pages[1].kind, PageKind::receipt);
    EXPECT_EQ(pages[1].items, std::vector<PageItem>{line({run(0, U"before after")})});
}

TEST(Layout, DocumentQueriesWithoutTextMakeNoPage) {
    EXPECT_TRUE(pages_of(std::string("\x1B\x7E\x31\x05\x00\x1B\x7E\x30", 8)).empty());
}

// The column count is sent low byte first, 02 00 for 2, but each column high byte first, FF 00 for
// 0xFF00. A column is one dot wide: A fills dots 0 to 11, the graphic 12 and 13, and B starts at
// 14.
TEST(Layout, GraphicCharactersSitInTheLine) {
    const auto pages =
        pages_of(std::string("A\x1B\x5E\x02\x00\xFF\x00\x80\x01"
                             "B",
                             10));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].items,
              std::vector<PageItem>{line({run(0, U"A"), GraphicRun{12, {0xFF00, 0x8001}}, run(14, U"B")})});
}

TEST(Layout, AGraphicWiderThanThePaperIsCutAtItsEdgeOnALineOfItsOwn) {
    const std::vector<uint16_t> columns(kPaperWidthDots + 24, 0x8001);
    std::string graphic = "\x1B\x5E";
    graphic += static_cast<char>(columns.size() % 256);
    graphic += static_cast<char>(columns.size() / 256);
    for (uint16_t column : columns)
        graphic += {static_cast<char>(column >> 8), static_cast<char>(column & 0xFF)};
    // Columns past the edge are dropped, not wrapped. After a letter the graphic moves to a new
    // line and starts at 0, instead of filling the room left beside the letter.
    const GraphicRun cut{0, std::vector<uint16_t>(kPaperWidthDots, 0x8001)};
    const struct {
        const char* name;
        std::string bytes;
        std::vector<PageItem> items;
    } cases[] = {
        {"at a line's start", graphic, {line({cut})}},
        {"after letters", "A" + graphic, {line({run(0, U"A")}), line({cut})}},
    };
    for (const auto& c : cases) {
        const auto pages = pages_of(c.bytes);
        ASSERT_EQ(pages.size(), 1u) << c.name;
        EXPECT_EQ(pages[0].items, c.items) << c.name;
    }
}

// The data is delimited in three ways: a zero byte after it for EAN-13, a length byte before it
// for Code 128, and a two-byte length, low byte first, for PDF417. The first barcode also ends the
// line holding x, though no line feed was sent.
TEST(Layout, BarcodesTakeTheLayoutInForceAndTheirData) {
    const std::string layout("\x1D\x68\x50\x1D\x77\x04\x1D\x48\x03\x1D\x66\x01\x1D\x6B\x84\x2C\x01", 17);
    const auto pages = pages_of("x" + layout +
                                std::string("\x1D\x6B\x02"
                                            "590123412345\0",
                                            16) +
                                std::string("\x1D\x6B\x49\x03"
                                            "ABC",
                                            7) +
                                std::string("\x1D\x6B\x80\x02\x03\x02\x05\x02\x00"
                                            "hi",
                                            11));
    ASSERT_EQ(pages.size(), 1u);
    const BarcodeLayout bl{80, 4, HumanReadable::both, true, 300};
    EXPECT_EQ(pages[0].items,
              (std::vector<PageItem>{line({run(0, U"x")}), Barcode{Symbology::ean13, "590123412345", bl, {}},
                                     Barcode{Symbology::code128, "ABC", bl, {}},
                                     Barcode{Symbology::pdf417, "hi", bl, {2, 3, 2, 5}}}));
}

TEST(Layout, BarcodeLayoutValuesAreKeptInRange) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    // Height 0 is raised to 1, module width 9 is lowered to 4, and the margin FF 02, which is 767,
    // is lowered to 575. Text position 7 gives none.
    core.feed(std::string("\x1D\x68\x00\x1D\x77\x09\x1D\x48\x07\x1D\x6B\x84\xFF\x02", 14));
    EXPECT_EQ(core.barcode_layout(), (BarcodeLayout{1, 4, HumanReadable::none, false, 575}));
}

TEST(PaperHandling, SettingsAreKept) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    core.feed(std::string("\x1B\x43\x96\x1B\x2E\x01\x1B\x70\x01\x1B\x73\x3C\x03\x03", 14));
    EXPECT_EQ(core.paper_handling(), (PaperHandling{150, true, true, 60}));
    EXPECT_EQ(core.jobs_ended(), 2);
    // Settings last from one feed to the next: only the two switches change, while 150 and 60
    // stay.
    core.feed(std::string("\x1B\x2E\x00\x1B\x70\x00", 6));
    EXPECT_EQ(core.paper_handling(), (PaperHandling{150, false, false, 60}));
}

// A streamed page is the page a core keeps, handed out in pieces as it is
// printed: nothing of it stays behind, and a long page is not held whole.
TEST(Layout, StreamedPagesArriveInPiecesThatMakeTheKeptPages) {
    std::string long_page;
    for (int i = 0; i < 300; ++i) long_page += "line " + std::to_string(i) + "\n";
    const std::string cases[] = {
        "one\n\x1B\x6Dtwo\n\x1B\x77\x1B\x77three",
        // a document in the middle of a receipt: both pages in progress at once
        std::string("before\n\x1B\x7E\x31\x00"
                    "AUTH\r\x1B\x7E\x30"
                    "after\n\x1B\x6D",
                    27),
        long_page + "\x1B\x77" + long_page,
    };
    for (const std::string& bytes : cases) {
        ManualClock clock;
        PrinterCore core(Settings{}, clock.source());
        std::vector<Page> assembled;
        // A receipt and a document can be in progress together, so each kind has its own page
        // under assembly; a single one would mix their items.
        std::vector<Page> open(2);  // by kind: receipt, document
        size_t largest_piece = 0;
        core.stream_pages([&](PagePiece&& piece) {
            Page& page = open[piece.kind == PageKind::document ? 1 : 0];
            page.kind = piece.kind;
            page.number = piece.number;
            largest_piece = std::max(largest_piece, piece.items.size());
            page.items.insert(page.items.end(), piece.items.begin(), piece.items.end());
            // A piece without an end belongs to a page still being printed. The piece with an end
            // completes it, and the exchange below leaves an empty page for the next one of that
            // kind.
            if (!piece.end) return;
            page.end = *piece.end;
            assembled.push_back(std::exchange(page, Page{}));
        });
        // Single bytes split every command across calls, while pages_of feeds the same bytes at
        // once, so equal pages show that the division of the input does not matter.
        for (char c : bytes) core.feed(std::string(1, c));
        core.finish();
        EXPECT_TRUE(core.pages().empty());
        EXPECT_EQ(assembled, pages_of(bytes)) << bytes.substr(0, 40);
        EXPECT_LT(largest_piece, 100u) << bytes.substr(0, 40);
    }
}

}  // namespace
}  // namespace quenda::vprinter
