// Lays out what the printer prints onto one page at a time: letters go left
// to right and wrap at the paper's edge, a line feed or carriage return
// prints the line, a barcode takes its own place below.
#pragma once

#include <optional>

#include "page_model.h"

namespace quenda::vprinter {

class PageLayout {
public:
    explicit PageLayout(PageKind kind) : kind_(kind) {}

    // Each returns the number of lines it pushed onto the page.
    int add_letter(char32_t letter, const TextStyle& style);
    int add_graphic(const std::vector<uint16_t>& columns);
    int add_barcode(const Barcode& barcode);
    // A line feed prints the line (a blank one when it is empty), except
    // directly after a carriage return that printed it already.
    int line_feed();
    // A carriage return prints the line when it holds anything.
    int carriage_return();

    // Closes the page when anything is on it (a line still open included).
    std::optional<Page> end_page(PageEnd end);
    // What is on the page so far, the open line included, without closing it.
    std::vector<PageItem> items_so_far() const;

private:
    int push_line();
    bool line_empty() const { return line_.runs.empty(); }

    PageKind kind_;
    int pages_made_ = 0;
    std::vector<PageItem> items_;
    TextLine line_;
    int x_ = 0;
    bool after_carriage_return_ = false;
};

}  // namespace quenda::vprinter
