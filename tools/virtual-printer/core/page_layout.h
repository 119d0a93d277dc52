// Lays out what the printer prints onto one page at a time: letters go left
// to right and wrap at the paper's edge, a line feed or carriage return
// prints the line, a barcode takes its own place below.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "code_pages.h"
#include "command_decoder.h"
#include "page_model.h"

namespace quenda::vprinter {

class PageLayout {
public:
    explicit PageLayout(PageKind kind) : kind_(kind) {}

    // Each returns the number of lines it pushed onto the page.
    // The letters of these bytes (through the code page), left to right; a
    // letter that does not fit starts a new line.
    int add_letters(std::span<const uint8_t> bytes, CodePage code_page, const TextStyle& style);
    int add_graphic(const GraphicColumns& columns);
    int add_barcode(const Barcode& barcode);
    // A line feed prints the line (a blank one when it is empty), except
    // directly after a carriage return that printed it already.
    int line_feed();
    // A carriage return prints the line when it holds anything.
    int carriage_return();

    // Items pushed onto the page since its last piece (the open line not counted).
    size_t items_waiting() const { return items_.size(); }
    // Hands out the items pushed since the last piece, the page going on;
    // nothing when there are none.
    std::optional<PagePiece> take_piece();
    // Closes the page and hands out its last piece (with the line still open)
    // when anything was on the page.
    std::optional<PagePiece> end_page(PageEnd end);
    // What is on the page since its last piece, the open line included,
    // without taking it.
    std::vector<PageItem> items_so_far() const;

private:
    int push_line();
    bool line_empty() const { return line_.runs.empty(); }

    PageKind kind_;
    int pages_made_ = 0;
    bool page_begun_ = false;  // a piece of the page in progress was handed out
    std::vector<PageItem> items_;
    TextLine line_;
    int x_ = 0;
    bool after_carriage_return_ = false;
};

}  // namespace quenda::vprinter
