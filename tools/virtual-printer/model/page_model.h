// What lands on paper: pages made of lines of styled text, inline graphic
// characters and barcodes, in printer dots. The core builds it; the renderer
// turns each page into a picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "symbology.h"

namespace quenda::vprinter {

inline constexpr int kPaperWidthDots = 576;
inline constexpr int kNormalColumns = 48;     // 12 dots a letter
inline constexpr int kCondensedColumns = 64;  // 9 dots a letter
inline constexpr int kLineHeightDots = 24;

struct TextStyle {
    bool condensed = false;
    bool expanded = false;  // double width
    bool italic = false;
    bool emphasized = false;
    uint8_t underline = 0;  // 0 none, 1 thin, 2 thick

    // Width of one letter in dots.
    int letter_width() const {
        const int base = condensed ? kPaperWidthDots / kCondensedColumns : kPaperWidthDots / kNormalColumns;
        return expanded ? 2 * base : base;
    }
    bool operator==(const TextStyle&) const = default;
};

// Letters of one style, placed at x (dots from the left edge).
struct TextRun {
    int x = 0;
    TextStyle style{};
    std::u32string letters;  // already mapped through the code page
    bool operator==(const TextRun&) const = default;
};

// One column-based graphic character block: each column is 16 dots tall,
// bit 15 is the top dot.
struct GraphicRun {
    int x = 0;
    std::vector<uint16_t> columns;
    bool operator==(const GraphicRun&) const = default;
};

using LineRun = std::variant<TextRun, GraphicRun>;

struct TextLine {
    std::vector<LineRun> runs;  // empty for a blank line
    bool operator==(const TextLine&) const = default;
};

enum class HumanReadable : uint8_t { none = 0, above = 1, below = 2, both = 3 };

struct BarcodeLayout {
    int height_dots = 162;
    int module_dots = 3;  // narrow bar width, 2 to 4
    HumanReadable text_position = HumanReadable::none;
    bool text_condensed = false;
    int margin_dots = 0;
    bool operator==(const BarcodeLayout&) const = default;
};

struct Pdf417Parameters {
    int error_correction = 0;  // 0..8
    int height = 1;            // row height factor
    int width = 1;             // module width factor
    int columns = 0;           // 0 lets the encoder choose
    bool operator==(const Pdf417Parameters&) const = default;
};

struct Barcode {
    Symbology symbology = Symbology::code128;
    std::string data;  // the bytes as received
    BarcodeLayout layout{};
    Pdf417Parameters pdf417{};  // used for Symbology::pdf417 only
    bool operator==(const Barcode&) const = default;
};

using PageItem = std::variant<TextLine, Barcode>;

enum class PageKind { receipt, document };
enum class PageEnd { partial_cut, full_cut, document_out, end_of_input };

struct Page {
    PageKind kind = PageKind::receipt;
    int number = 1;  // counted per kind, from 1
    PageEnd end = PageEnd::end_of_input;
    std::vector<PageItem> items;
    bool operator==(const Page&) const = default;
};

// A stretch of a page handed out while the page is still being printed: the
// items pushed onto it since its last piece. The page's last piece carries
// how it ended.
struct PagePiece {
    PageKind kind = PageKind::receipt;
    int number = 1;
    std::vector<PageItem> items;
    std::optional<PageEnd> end;  // set on the last piece only
};

// "page-001.png" or "document-001.png".
std::string page_file_name(PageKind kind, int number);
inline std::string page_file_name(const Page& page) { return page_file_name(page.kind, page.number); }

}  // namespace quenda::vprinter
