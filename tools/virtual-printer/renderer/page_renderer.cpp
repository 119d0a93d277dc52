#include "page_renderer.h"

#include <cairo.h>

#include <memory>

#include "barcode_symbol.h"
#include "code_pages.h"

namespace quenda::vprinter {
namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr double kFontHeight = 20.0;      // em size for a 24-dot line
constexpr double kBaseline = 19.0;        // from the top of the line
constexpr int kPageMargin = 12;           // blank dots above and below
constexpr int kBarcodeGap = 6;            // blank dots around a barcode
constexpr int kMaxPictureHeight = 32767;  // cairo's tallest image surface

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

void draw_letters(cairo_t* cr, const std::u32string& letters, double x, double baseline,
                  const TextStyle& style, int letter_width) {
    select_font(cr, style, letter_width);
    for (size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == U' ') continue;
        const std::string utf8 = to_utf8(std::u32string_view(&letters[i], 1));
        cairo_move_to(cr, x + static_cast<double>(i) * letter_width, baseline);
        cairo_show_text(cr, utf8.c_str());
    }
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
    const PageItem* item;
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

PreparedItem prepare(const PageItem& item) {
    PreparedItem p{&item, {}, kLineHeightDots};
    if (const auto* b = std::get_if<Barcode>(&item)) {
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

// Draws the items into one picture as tall as they are.
bool render_picture(const std::vector<PreparedItem>& items, int height, const std::filesystem::path& file,
                    std::string* error) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPaperWidthDots, height));
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);

    double top = kPageMargin;
    for (const PreparedItem& p : items) {
        if (const auto* line = std::get_if<TextLine>(p.item))
            draw_text_line(cr.get(), *line, top);
        else
            draw_barcode(cr.get(), std::get<Barcode>(*p.item), p.barcode, top);
        top += p.height;
    }
    cairo_surface_flush(surface.get());
    const cairo_status_t st = cairo_surface_write_to_png(surface.get(), file.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cannot write " + file.string() + ": " + cairo_status_to_string(st);
        return false;
    }
    return true;
}

// "page-001.png" for the first picture of a page, "page-001-2.png" for the next.
std::filesystem::path continuation_name(const std::filesystem::path& file, int picture) {
    if (picture == 1) return file;
    std::filesystem::path next = file;
    next.replace_filename(file.stem().string() + "-" + std::to_string(picture) + file.extension().string());
    return next;
}

}  // namespace

bool render_page_png(const Page& page, const std::filesystem::path& file,
                     std::vector<std::filesystem::path>* written, std::string* error) {
    std::vector<PreparedItem> items;
    int height = 2 * kPageMargin;
    int picture = 1;
    auto flush = [&]() {
        const auto name = continuation_name(file, picture++);
        if (!render_picture(items, height, name, error)) return false;
        if (written) written->push_back(name);
        items.clear();
        height = 2 * kPageMargin;
        return true;
    };
    for (const PageItem& item : page.items) {
        PreparedItem prepared = prepare(item);
        if (!items.empty() && height + prepared.height > kMaxPictureHeight && !flush()) return false;
        height += prepared.height;
        items.push_back(std::move(prepared));
    }
    return flush();
}

bool render_pages(const std::vector<Page>& pages, const std::filesystem::path& dir,
                  std::vector<std::filesystem::path>* written, std::string* error) {
    for (const Page& page : pages)
        if (!render_page_png(page, dir / page_file_name(page), written, error)) return false;
    return true;
}

}  // namespace quenda::vprinter
