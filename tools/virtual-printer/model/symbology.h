// The barcode symbologies the printer draws, and their display names.
#pragma once

namespace quenda::vprinter {

enum class Symbology {
    upc_a,
    upc_e,
    ean13,
    ean8,
    code39,
    itf,
    codabar,
    code93,
    code128,
    isbn,
    msi,
    plessey,
    pdf417
};

// Display name, e.g. "EAN-13".
const char* symbology_name(Symbology s);

}  // namespace quenda::vprinter
