#include "page_renderer.h"

#include <cairo.h>

#include <array>
#include <bit>
#include <memory>

#include "barcode_symbol.h"
#include "code_pages.h"
#include "mono_png.h"

namespace quenda::vprinter {
namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr double kFontHeight = 20.0;      // em size for a 24-dot line
constexpr double kBaseline = 19.0;        // from the top of the line
constexpr int kPageMargin = 12;           // blank dots above and below
constexpr int kBarcodeGap = 6;            // blank dots around a barcode
constexpr int kMaxPictureHeight = 32767;  // cairo's tallest image surface
constexpr int kBandRows = 256;            // drawn at a time (more when one item is taller)
constexpr int kRowBytes = (kPaperWidthDots + 7) / 8;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Sets the font so that one letter advances exactly style.letter_width() dots.
void select_font(cairo_t* cr, const TextStyle& style, int letter_width) {
    cairo_select_font_face(cr, kFontFamily, style.italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                           style.emphasized ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontHeight);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "M", &e);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, kFontHeight * letter_width / e.x_advance, kFontHeight);
    cairo_set_font_matrix(cr, &m);
}

// The letters on the grid of the style: one call for the whole run, each
// glyph placed where its letter's cell begins.
void draw_letters(cairo_t* cr, const std::u32string& letters, double x, double baseline,
                  const TextStyle& style, int letter_width) {
    select_font(cr, style, letter_width);
    const std::string utf8 = to_utf8(letters);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, baseline, utf8.data(),
                                         static_cast<int>(utf8.size()), &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        static_cast<size_t>(count) == letters.size()) {
        for (int i = 0; i < count; ++i) {
            glyphs[i].x = x + static_cast<double>(i) * letter_width;
            glyphs[i].y = baseline;
        }
        cairo_show_glyphs(cr, glyphs, count);
    }
    cairo_glyph_free(glyphs);
}

void draw_text_line(cairo_t* cr, const TextLine& line, double top) {
    for (const LineRun& r : line.runs) {
        if (const auto* t = std::get_if<TextRun>(&r)) {
            const int w = t->style.letter_width();
            draw_letters(cr, t->letters, t->x, top + kBaseline, t->style, w);
            if (t->style.underline) {
                const double thickness = t->style.underline == 2 ? 2 : 1;
                cairo_rectangle(cr, t->x, top + kBaseline + 2, static_cast<double>(w) * t->letters.size(),
                                thickness);
                cairo_fill(cr);
            }
        } else {
            const auto& g = std::get<GraphicRun>(r);
            const double graphic_top = top + kLineHeightDots - 16 - 2;
            for (size_t col = 0; col < g.columns.size(); ++col)
                for (int dot = 0; dot < 16; ++dot)
                    if (g.columns[col] & (0x8000 >> dot))
                        cairo_rectangle(cr, g.x + static_cast<double>(col), graphic_top + dot, 1, 1);
            cairo_fill(cr);
        }
    }
}

struct PreparedItem {
    PageItem item;
    EncodedBarcode barcode;  // for barcodes
    int height = kLineHeightDots;
};

bool text_above(const Barcode& b) {
    return b.symbology != Symbology::pdf417 &&
           (b.layout.text_position == HumanReadable::above || b.layout.text_position == HumanReadable::both);
}
bool text_below(const Barcode& b) {
    return b.symbology != Symbology::pdf417 &&
           (b.layout.text_position == HumanReadable::below || b.layout.text_position == HumanReadable::both);
}

PreparedItem prepare(PageItem&& item) {
    PreparedItem p{std::move(item), {}, kLineHeightDots};
    if (const auto* b = std::get_if<Barcode>(&p.item)) {
        p.barcode = encode_barcode(*b, kPaperWidthDots - b->layout.margin_dots);
        const int bars = p.barcode.ok ? static_cast<int>(p.barcode.height + 0.999) : 2 * kLineHeightDots;
        p.height = 2 * kBarcodeGap + bars + (text_above(*b) ? kLineHeightDots : 0) +
                   (text_below(*b) ? kLineHeightDots : 0);
    }
    return p;
}

void draw_human_readable(cairo_t* cr, const Barcode& b, const EncodedBarcode& e, double left, double top) {
    TextStyle style;
    style.condensed = b.layout.text_condensed;
    const int w = style.letter_width();
    std::u32string letters;
    for (unsigned char c : e.human_readable) letters.push_back(c);  // zint's text is ASCII here
    const double width = static_cast<double>(w) * letters.size();
    draw_letters(cr, letters, left + (e.width - width) / 2, top + kBaseline, style, w);
}

void draw_barcode(cairo_t* cr, const Barcode& b, const EncodedBarcode& e, double top) {
    const double left = b.layout.margin_dots;
    double y = top + kBarcodeGap;
    if (!e.ok) {
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, left + 1, y + 1, kPaperWidthDots - left - 2, 2 * kLineHeightDots - 2);
        cairo_stroke(cr);
        TextStyle small{.condensed = true};
        std::u32string msg;
        for (unsigned char c : std::string(symbology_name(b.symbology)) + ": " + e.error) msg.push_back(c);
        draw_letters(cr, msg.substr(0, 60), left + 6, y + kBaseline + 4, small, small.letter_width());
        return;
    }
    if (text_above(b)) {
        draw_human_readable(cr, b, e, left, y);
        y += kLineHeightDots;
    }
    for (const DotRect& r : e.bars) cairo_rectangle(cr, left + r.x, y + r.y, r.width, r.height);
    cairo_fill(cr);
    y += static_cast<int>(e.height + 0.999);
    if (text_below(b)) draw_human_readable(cr, b, e, left, y);
}

}  // namespace

namespace {

// One byte of a cairo A1 row (the leftmost dot in the low bit on a
// little-endian machine) as PNG packs it (leftmost dot in the high bit, 0
// black): cairo's set bits are ink.
constexpr std::array<uint8_t, 256> build_png_bits() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int v = b;
        if constexpr (std::endian::native == std::endian::little) {
            v = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (b & (1 << bit)) v |= 0x80 >> bit;
        }
        t[b] = static_cast<uint8_t>(~v);
    }
    return t;
}
constexpr std::array<uint8_t, 256> kPngBits = build_png_bits();

void draw_item(cairo_t* cr, const PreparedItem& p, double top) {
    if (const auto* line = std::get_if<TextLine>(&p.item))
        draw_text_line(cr, *line, top);
    else
        draw_barcode(cr, std::get<Barcode>(p.item), p.barcode, top);
}

// Draws the items of one picture band by band into a one-bit surface and
// encodes its rows as they are drawn.
bool encode_picture(const std::vector<PreparedItem>& items, int height, std::vector<uint8_t>* png,
                    std::string* error) {
    MonoPngEncoder encoder(kPaperWidthDots, height, png);
    std::array<uint8_t, kRowBytes> row;
    row.fill(0xFF);
    for (int y = 0; y < kPageMargin; ++y) encoder.write_row(row.data());
    cairo_font_options_t* font_options = cairo_font_options_create();
    cairo_font_options_set_antialias(font_options, CAIRO_ANTIALIAS_NONE);
    for (size_t first = 0; first < items.size();) {
        size_t end = first;
        int band = 0;
        while (end < items.size() && (band == 0 || band + items[end].height <= kBandRows))
            band += items[end++].height;
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_image_surface_create(CAIRO_FORMAT_A1, kPaperWidthDots, band));
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr.get(), font_options);
        double top = 0;
        for (size_t i = first; i < end; ++i) {
            draw_item(cr.get(), items[i], top);
            top += items[i].height;
        }
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; data && y < band; ++y) {
            for (int i = 0; i < kRowBytes; ++i) row[i] = kPngBits[data[y * stride + i]];
            encoder.write_row(row.data());
        }
        first = end;
    }
    cairo_font_options_destroy(font_options);
    row.fill(0xFF);
    for (int y = 0; y < kPageMargin; ++y) encoder.write_row(row.data());
    if (!encoder.finish()) {
        if (error) *error = "cannot encode a picture: " + encoder.error();
        return false;
    }
    return true;
}

// "page-001.png" for the first picture of a page, "page-001-2.png" for the next.
std::string continuation_name(const std::string& file, int picture) {
    if (picture == 1) return file;
    const size_t dot = file.rfind('.');
    return file.substr(0, dot) + "-" + std::to_string(picture) + file.substr(dot);
}

// The picture in progress of one kind of page.
struct PictureInProgress {
    std::vector<PreparedItem> items;
    int height = 2 * kPageMargin;
    int picture = 1;
    std::vector<std::string> files;  // the page's pictures so far
};

}  // namespace

struct PageRenderer::Impl {
    PictureSink sink;
    std::array<PictureInProgress, 2> pages;  // receipt, document
    std::vector<uint8_t> png;

    bool flush(PictureInProgress& p, const std::string& page_file, std::string* error) {
        const std::string name = continuation_name(page_file, p.picture++);
        png.clear();
        const bool ok = encode_picture(p.items, p.height, &png, error) && sink(name, png, error);
        p.items.clear();
        p.height = 2 * kPageMargin;
        if (ok) p.files.push_back(name);
        return ok;
    }
};

PageRenderer::PageRenderer(PictureSink sink) : impl_(std::make_unique<Impl>()) {
    impl_->sink = std::move(sink);
}

PageRenderer::~PageRenderer() = default;

bool PageRenderer::add(PagePiece&& piece, std::vector<std::string>* page_files, std::string* error) {
    PictureInProgress& p = impl_->pages[piece.kind == PageKind::document ? 1 : 0];
    const std::string file = page_file_name(piece.kind, piece.number);
    bool ok = true;
    for (PageItem& item : piece.items) {
        PreparedItem prepared = prepare(std::move(item));
        if (!p.items.empty() && p.height + prepared.height > kMaxPictureHeight)
            ok = impl_->flush(p, file, ok ? error : nullptr) && ok;
        p.height += prepared.height;
        p.items.push_back(std::move(prepared));
    }
    if (!piece.end) return ok;
    if (!p.items.empty()) ok = impl_->flush(p, file, ok ? error : nullptr) && ok;
    if (page_files) *page_files = std::move(p.files);
    p = PictureInProgress{};
    return ok;
}

}  // namespace quenda::vprinter
