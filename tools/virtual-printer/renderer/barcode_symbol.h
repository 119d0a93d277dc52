// A barcode encoded by zint and scaled to printer dots, ready to be drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "page_model.h"

namespace quenda::vprinter {

struct DotRect {
    double x, y, width, height;  // dots, from the symbol's top left corner
};

struct EncodedBarcode {
    bool ok = false;
    std::string error;             // zint's message when !ok
    std::string human_readable;    // the text printed with the bars (check digits included)
    int module_dots = 0;           // module width actually used
    double width = 0, height = 0;  // dots, quiet zones included
    std::vector<DotRect> bars;
};

// Encodes the barcode with the printer's conventions: the check digits that
// a symbology requires are added (UPC, EAN, ISBN, Code 93, Code 128,
// Plessey) and MSI gets its modulo-10 digit; Code 39, ITF and Codabar are
// printed without their optional check characters. A symbol wider than
// max_width dots is drawn with thinner modules until it fits.
EncodedBarcode encode_barcode(const Barcode& barcode, int max_width);

}  // namespace quenda::vprinter
