/*
 * Draws letters with cairo once, keeps them as cropped dot pictures and copies them into 8-bit
 * canvases. GlyphCache::glyph looks a letter up by a packed key; on a miss draw_glyph draws it
 * into a scratch surface and keeps only the box around its ink. put_glyph then merges that box
 * into a canvas at the letter's origin. Nothing is evicted and map entries do not move when others
 * are added, so a returned reference holds as long as the cache does.
 */
#include "glyph_cache.h"

#include <cairo.h>

#include <algorithm>
#include <string>

#include "code_pages.h"
#include "letter_font.h"

namespace quenda::vprinter {
namespace {

// Room around the origin in the picture a glyph is first drawn into: more
// than any letter of the font reaches at these sizes.
constexpr int kRoomLeft = 16, kRoomRight = 40, kRoomUp = 32, kRoomDown = 16;

// Letter in bits 0 to 31, width from bit 32, italic in bit 48, emphasized in bit 49. A width above
// 65535 would run into the style bits, and any further trait that changes the drawing needs a bit
// of its own.
uint64_t key(const TextStyle& style, int letter_width, char32_t letter) {
    return uint64_t{letter} | uint64_t(letter_width) << 32 | uint64_t{style.italic} << 48 |
           uint64_t{style.emphasized} << 49;
}

GlyphDots draw_glyph(const TextStyle& style, int letter_width, char32_t letter) {
    const int w = kRoomLeft + kRoomRight, h = kRoomUp + kRoomDown;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    prepare_letter_drawing(cr);
    select_letter_font(cr, style, letter_width);
    const std::string utf8 = to_utf8(std::u32string_view(&letter, 1));
    cairo_move_to(cr, kRoomLeft, kRoomUp);
    cairo_show_text(cr, utf8.c_str());
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The box starts inside out, so x1 stays -1 when no dot is inked, as for a space, and the
    // glyph keeps its zero size.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; data && y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (data[y * stride + x] >= 0x80) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    GlyphDots g;
    if (x1 >= 0) {
        g.left = x0 - kRoomLeft;
        g.top = y0 - kRoomUp;
        g.width = x1 - x0 + 1;
        g.height = y1 - y0 + 1;
        g.dots.resize(static_cast<size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.dots[static_cast<size_t>(y) * g.width + x] =
                    data[(y0 + y) * stride + x0 + x] >= 0x80 ? 0xFF : 0;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return g;
}

}  // namespace

const GlyphDots& GlyphCache::glyph(const TextStyle& style, int letter_width, char32_t letter) {
    const uint64_t k = key(style, letter_width, letter);
    auto found = glyphs_.find(k);
    if (found == glyphs_.end()) found = glyphs_.emplace(k, draw_glyph(style, letter_width, letter)).first;
    return found->second;
}

void put_glyph(const DotCanvas& canvas, const GlyphDots& glyph, int x, int y) {
    const int left = x + glyph.left, top = y + glyph.top;
    // Clips in glyph columns: with left = -3 copying starts at column 3. A glyph wholly outside
    // gets a start at or past its end, so nothing is copied.
    const int from_x = std::max(0, -left), to_x = std::min(glyph.width, canvas.width - left);
    const int from_y = std::max(0, -top), to_y = std::min(glyph.height, canvas.height - top);
    for (int gy = from_y; gy < to_y; ++gy) {
        uint8_t* row = canvas.data + static_cast<ptrdiff_t>(top + gy) * canvas.stride + left;
        const uint8_t* dots = glyph.dots.data() + static_cast<size_t>(gy) * glyph.width;
        // OR keeps the ink already there where glyphs or shapes overlap.
        for (int gx = from_x; gx < to_x; ++gx) row[gx] |= dots[gx];
    }
}

}  // namespace quenda::vprinter
