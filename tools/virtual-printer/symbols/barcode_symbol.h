// A barcode encoded by zint and scaled to printer dots, with what the printer
// makes of it: drawn as asked, or not printed and why.
#pragma once

#include <string>
#include <vector>

#include "page_model.h"

namespace quenda::vprinter {

struct DotRect {
    double x, y, width, height;  // dots, from the symbol's top left corner
};

enum class SymbolOutcome {
    drawn,
    refused,   // zint cannot encode the data
    too_wide,  // its bars do not fit between the margin and the paper's edge
};

struct EncodedBarcode {
    SymbolOutcome outcome = SymbolOutcome::refused;
    std::string error;           // zint's message when refused
    std::string human_readable;  // the text printed with the bars (check digits included)
    int module_dots = 0;         // always the module width asked for
    double quiet = 0;            // dots of quiet zone on each side of the bars
    double bars_width = 0;       // dots from the first bar's left to the last bar's right
    double height = 0;           // dots
    int pdf417_columns = 0;      // PDF417: data columns and error correction level as encoded
    int pdf417_error_correction = 0;
    std::vector<DotRect> bars;  // drawn only: from the left quiet zone's start

    bool drawn() const { return outcome == SymbolOutcome::drawn; }
};

// Encodes the barcode with the printer's conventions: the check digits that
// a symbology requires are added (UPC, EAN, ISBN, Code 93, Code 128,
// Plessey) and MSI gets its modulo-10 digit; Code 39, ITF and Codabar are
// printed without their optional check characters. The module width is
// always the one asked for: a symbol whose left quiet zone and bars do not
// fit between its margin and the paper's edge is not printed, whatever its
// symbology (its right quiet zone is the blank paper beyond the edge).
EncodedBarcode encode_barcode(const Barcode& barcode);

// What the printer did other than asked, for the command's transcript line
// ("not printed: 795 dots wide with its quiet zone at module width 3, 276
// from the margin to the paper's edge", "printed with 6 columns"); empty when
// the symbol is drawn as asked.
std::string barcode_note(const Barcode& barcode, const EncodedBarcode& encoded);

}  // namespace quenda::vprinter
