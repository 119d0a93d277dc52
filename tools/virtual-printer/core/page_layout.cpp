/*
 * Builds a page as a list of finished items plus one open line, with x_ as the dot column where
 * the next run starts. Text and graphics extend the open line, push_line moves it to the items,
 * and take_piece or end_page hands the items out.
 */
#include "page_layout.h"

#include <algorithm>

namespace quenda::vprinter {

int PageLayout::push_line() {
    items_.emplace_back(std::move(line_));
    line_ = TextLine{};
    x_ = 0;
    return 1;
}

int PageLayout::add_letters(std::span<const uint8_t> bytes, CodePage code_page, const TextStyle& style) {
    if (bytes.empty()) return 0;
    after_carriage_return_ = false;
    const int width = style.letter_width();
    int pushed = 0;
    for (size_t i = 0; i < bytes.size();) {
        // Wrapping waits for the next letter, so a line filled exactly to the edge stays open and
        // a line feed after it adds no blank line.
        if (x_ + width > kPaperWidthDots) pushed += push_line();
        const size_t fit = std::min(bytes.size() - i, static_cast<size_t>((kPaperWidthDots - x_) / width));
        auto* last = line_.runs.empty() ? nullptr : std::get_if<TextRun>(&line_.runs.back());
        if (!last || last->style != style)
            last = &std::get<TextRun>(line_.runs.emplace_back(TextRun{x_, style, {}}));
        for (size_t k = 0; k < fit; ++k) {
            const uint8_t b = bytes[i + k];
            last->letters.push_back(b < 0x80 ? b : decode_byte(code_page, b));  // ASCII in every code page
        }
        x_ += static_cast<int>(fit) * width;
        i += fit;
    }
    return pushed;
}

int PageLayout::add_graphic(const GraphicColumns& columns) {
    after_carriage_return_ = false;
    if (columns.size() == 0) return 0;
    int pushed = 0;
    // A graphic too wide for the rest of the line moves whole to a fresh one; columns that pass
    // the edge even there are dropped.
    if (x_ > 0 && x_ + static_cast<int>(columns.size()) > kPaperWidthDots) pushed = push_line();
    const size_t fits = std::min(columns.size(), static_cast<size_t>(kPaperWidthDots - x_));
    std::vector<uint16_t> dots(fits);
    for (size_t i = 0; i < fits; ++i) dots[i] = columns[i];
    line_.runs.emplace_back(GraphicRun{x_, std::move(dots)});
    x_ += static_cast<int>(fits);
    return pushed;
}

int PageLayout::add_barcode(const Barcode& barcode) {
    after_carriage_return_ = false;
    const int pushed = line_empty() ? 0 : push_line();
    items_.emplace_back(barcode);
    return pushed + 1;
}

int PageLayout::line_feed() {
    // The flag excuses one line feed only: a letter, CR, LF, LF gives the letter's line and one
    // blank line.
    if (after_carriage_return_ && line_empty()) {
        after_carriage_return_ = false;
        return 0;
    }
    after_carriage_return_ = false;
    return push_line();
}

int PageLayout::carriage_return() {
    if (line_empty()) return 0;
    after_carriage_return_ = true;
    return push_line();
}

std::optional<PagePiece> PageLayout::take_piece() {
    if (items_.empty()) return std::nullopt;
    page_begun_ = true;
    // The number is not counted up until end_page, so all pieces of a page share it.
    PagePiece piece{kind_, pages_made_ + 1, std::move(items_), std::nullopt};
    items_.clear();
    return piece;
}

std::optional<PagePiece> PageLayout::end_page(PageEnd end) {
    after_carriage_return_ = false;
    if (!line_empty()) push_line();
    // A page whose items were all handed out still gets a last piece, empty but carrying the end.
    if (items_.empty() && !page_begun_) return std::nullopt;
    page_begun_ = false;
    PagePiece piece{kind_, ++pages_made_, std::move(items_), end};
    items_.clear();
    return piece;
}

std::vector<PageItem> PageLayout::items_so_far() const {
    std::vector<PageItem> items = items_;
    if (!line_empty()) items.emplace_back(line_);
    return items;
}

}  // namespace quenda::vprinter
