// The font letters are drawn in: DejaVu Sans Mono, scaled so that a letter
// advances exactly its width in dots, without anti-aliasing (a thermal
// printer's dot is black or white).
#pragma once

#include <cairo.h>

#include "page_model.h"

namespace quenda::vprinter {

// Black ink, no anti-aliasing of shapes or letters.
void prepare_letter_drawing(cairo_t* cr);
// Sets the font so that one letter advances exactly letter_width dots.
void select_letter_font(cairo_t* cr, const TextStyle& style, int letter_width);

}  // namespace quenda::vprinter
