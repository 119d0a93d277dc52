// The page in progress as the live view shows it: letters in the columns
// their dots fall in, whatever their width, graphics and barcodes as what
// they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_text.h"

namespace quenda::vprinter {
namespace {

// Runs lists of page items through page_text and compares the lines it returns, one per item, with
// strings that are easy to read in a table. This helper builds the text runs that go in, placed by
// dots from the left. The resulting runs are turned back into bracketed strings by shown, so a
// wrong column, merge or style appears as a plain difference in text.
TextRun letters(int x, std::u32string text, TextStyle style = {}) {
    return TextRun{x, style, std::move(text)};
}

// A line as "[letters]" a run, its style after a bar: "[Sum|emphasized]".
std::vector<std::string> shown(const std::vector<ProgressLine>& lines) {
    std::vector<std::string> out;
    for (const ProgressLine& line : lines) {
        std::string text;
        for (const ProgressRun& run : line) {
            text += "[" + run.text;
            // Suffixes are added in this fixed order, so an expected string with two styles must
            // name them in the same order; a plain run is only its text in brackets.
            if (run.condensed) text += "|condensed";
            if (run.expanded) text += "|expanded";
            if (run.italic) text += "|italic";
            if (run.emphasized) text += "|emphasized";
            if (run.underline) text += "|underline " + std::to_string(run.underline);
            text += "]";
        }
        out.push_back(text);
    }
    return out;
}

TEST(PageText, EachItemIsALineWithItsLettersInTheColumnsTheirDotsFallIn) {
    const TextStyle condensed{.condensed = true}, expanded{.expanded = true}, emphasized{.emphasized = true};
    // Runs are placed in dots, so multiples of the plain letter's width start a column exactly.
    // Total fills columns 0 to 4 and 9,43 starts at 8, which leaves three spaces at the front of
    // the second run.
    const int column = TextStyle{}.letter_width();
    const struct {
        const char* what;
        std::vector<PageItem> items;
        std::vector<std::string> expected;
    } cases[] = {
        {"a blank line", {TextLine{}}, {""}},
        {"letters further right after spaces of their own",
         {TextLine{{letters(0, U"Total", emphasized), letters(8 * column, U"9,43")}}},
         {"[Total|emphasized][   9,43]"}},
        {"five condensed letters take four columns, the last one begun",
         {TextLine{{letters(0, U"abcde", condensed), letters(4 * column, U"X"), letters(6 * column, U"Y")}}},
         {"[abcde|condensed][X Y]"}},
        {"an expanded letter takes two",
         {TextLine{{letters(0, U"W", expanded), letters(3 * column, U"x")}}},
         {"[W|expanded][ x]"}},
        {"a graphic as a shaded block for each letter's width begun",
         {TextLine{{GraphicRun{0, std::vector<uint16_t>(column + 1, 0xFFFF)}, letters(3 * column, U"A")}}},
         {"[\u2592\u2592 A]"}},
        {"a barcode by its symbology and data",
         {Barcode{Symbology::code128, "12345"}, TextLine{{letters(0, U"\u00e9t\u00e9")}}},
         {"[[Code 128 12345]]", "[\u00e9t\u00e9]"}},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(page_text(c.items)), c.expected) << c.what;
}

}  // namespace
}  // namespace quenda::vprinter
