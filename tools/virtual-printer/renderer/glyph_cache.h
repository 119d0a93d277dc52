// Letters drawn once: each letter of each font (normal, italic, emphasized,
// each letter width) is drawn by cairo into a small picture the first time it
// is met, and afterwards copied where it is wanted. Drawing a glyph through
// cairo costs a compositing pass every time; the copy is a few byte ORs.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "page_model.h"

namespace quenda::vprinter {

// The dots of one letter drawn with its origin (the left end of its
// baseline) at (0, 0): rows from `top`, columns from `left`, 0 or 255.
struct GlyphDots {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> dots;  // height rows of width
};

class GlyphCache {
public:
    // The letter in the style's font, scaled so that it advances exactly
    // letter_width dots.
    const GlyphDots& glyph(const TextStyle& style, int letter_width, char32_t letter);

private:
    std::unordered_map<uint64_t, GlyphDots> glyphs_;
};

// An 8-bit picture (0 white, 255 ink) that glyphs are copied into.
struct DotCanvas {
    uint8_t* data;
    int width, height, stride;
};

// Copies the glyph with its origin at (x, y), clipped to the canvas.
void put_glyph(const DotCanvas& canvas, const GlyphDots& glyph, int x, int y);

}  // namespace quenda::vprinter
