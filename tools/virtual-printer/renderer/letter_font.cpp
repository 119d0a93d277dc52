/*
 * Sets a cairo context up for solid black drawing and picks a monospaced font stretched sideways
 * to a wanted advance.
 */
#include "letter_font.h"

namespace quenda::vprinter {
namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr double kFontHeight = 20.0;  // em size for a 24-dot line

}  // namespace

void prepare_letter_drawing(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    // Cairo keeps the anti-aliasing of letters apart from that of shapes, so each is switched off.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void select_letter_font(cairo_t* cr, const TextStyle& style, int letter_width) {
    cairo_select_font_face(cr, kFontFamily, style.italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                           style.emphasized ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontHeight);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "M", &e);
    cairo_matrix_t m;
    // In a monospaced font M stands for every letter. Were its advance 12 at size 20, a
    // letter_width of 9 would give a horizontal scale of 20 * 9 / 12 = 15.
    cairo_matrix_init_scale(&m, kFontHeight * letter_width / e.x_advance, kFontHeight);
    cairo_set_font_matrix(cr, &m);
}

}  // namespace quenda::vprinter
