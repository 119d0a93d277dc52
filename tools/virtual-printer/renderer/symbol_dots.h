// Barcode symbols drawn once: the bars of each of the last few symbols are
// drawn by cairo into a small picture, which is then copied as a glyph is, so
// a receipt printed again and again does not rasterise its symbols again.
#pragma once

#include <memory>

#include "barcode_symbol.h"
#include "glyph_cache.h"
#include "recent_values.h"

namespace quenda::vprinter {

class SymbolDotsCache {
public:
    // The bars of a drawn symbol, with their quiet zone's left end at (0, 0).
    std::shared_ptr<const GlyphDots> dots(const std::shared_ptr<const EncodedBarcode>& symbol);

private:
    RecentValues<std::shared_ptr<const EncodedBarcode>, GlyphDots, 8> kept_;
};

}  // namespace quenda::vprinter
