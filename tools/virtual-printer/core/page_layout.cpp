#include "page_layout.h"

#include <algorithm>

namespace quenda::vprinter {

int PageLayout::push_line() {
    items_.emplace_back(std::move(line_));
    line_ = TextLine{};
    x_ = 0;
    return 1;
}

int PageLayout::add_letter(char32_t letter, const TextStyle& style) {
    after_carriage_return_ = false;
    const int width = style.letter_width();
    int pushed = 0;
    if (x_ + width > kPaperWidthDots) pushed = push_line();
    auto* last = line_.runs.empty() ? nullptr : std::get_if<TextRun>(&line_.runs.back());
    if (last && last->style == style) {
        last->letters.push_back(letter);
    } else {
        line_.runs.emplace_back(TextRun{x_, style, std::u32string(1, letter)});
    }
    x_ += width;
    return pushed;
}

int PageLayout::add_graphic(const std::vector<uint16_t>& columns) {
    after_carriage_return_ = false;
    if (columns.empty()) return 0;
    int pushed = 0;
    if (x_ > 0 && x_ + static_cast<int>(columns.size()) > kPaperWidthDots) pushed = push_line();
    const size_t fits = std::min(columns.size(), static_cast<size_t>(kPaperWidthDots - x_));
    line_.runs.emplace_back(GraphicRun{x_, std::vector<uint16_t>(columns.begin(), columns.begin() + fits)});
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

std::optional<Page> PageLayout::end_page(PageEnd end) {
    after_carriage_return_ = false;
    if (!line_empty()) push_line();
    if (items_.empty()) return std::nullopt;
    Page page;
    page.kind = kind_;
    page.number = ++pages_made_;
    page.end = end;
    page.items = std::move(items_);
    items_.clear();
    return page;
}

std::vector<PageItem> PageLayout::items_so_far() const {
    std::vector<PageItem> items = items_;
    if (!line_empty()) items.emplace_back(line_);
    return items;
}

}  // namespace quenda::vprinter
