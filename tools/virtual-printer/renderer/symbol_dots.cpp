/*
 * Draws an encoded barcode's bars with cairo into a bitmap of one byte a dot. The cache is given
 * the symbol as its key and draw_bars as the way to make the dots.
 */
#include "symbol_dots.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "letter_font.h"

namespace quenda::vprinter {
namespace {

GlyphDots draw_bars(const EncodedBarcode& symbol) {
    GlyphDots g;
    // Rounded up so that a bar ending partway through a dot still fits: 10 + 66.5 gives 77.
    g.width = static_cast<int>(std::ceil(symbol.quiet + symbol.bars_width));
    g.height = static_cast<int>(std::ceil(symbol.height));
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(g.width, 1), std::max(g.height, 1));
    cairo_t* cr = cairo_create(surface);
    prepare_letter_drawing(cr);  // black, not anti-aliased: as on the page
    for (const DotRect& r : symbol.bars) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    g.dots.resize(static_cast<size_t>(g.width) * g.height);
    // Cairo may pad its rows to the stride while g.dots is packed, so rows are copied one by one;
    // without data the dots stay 0.
    for (int y = 0; data && y < g.height; ++y)
        std::copy_n(data + y * stride, g.width, g.dots.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return g;
}

}  // namespace

std::shared_ptr<const GlyphDots> SymbolDotsCache::dots(const std::shared_ptr<const EncodedBarcode>& symbol) {
    return kept_.get(symbol, [](const auto& s) { return draw_bars(*s); });
}

}  // namespace quenda::vprinter
