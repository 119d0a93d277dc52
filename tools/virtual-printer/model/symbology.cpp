/*
 * Gives each barcode symbology its display name as a string literal, which lives as long as the
 * program and is not the caller's to free.
 */
#include "symbology.h"

namespace quenda::vprinter {

const char* symbology_name(Symbology s) {
    switch (s) {
        case Symbology::upc_a: return "UPC-A";
        case Symbology::upc_e: return "UPC-E";
        case Symbology::ean13: return "EAN-13";
        case Symbology::ean8: return "EAN-8";
        case Symbology::code39: return "Code 39";
        case Symbology::itf: return "ITF";
        case Symbology::codabar: return "Codabar";
        case Symbology::code93: return "Code 93";
        case Symbology::code128: return "Code 128";
        case Symbology::isbn: return "ISBN";
        case Symbology::msi: return "MSI";
        case Symbology::plessey: return "Plessey";
        case Symbology::pdf417: return "PDF417";
    }
    // Reached only by a value outside the enum, since every enumerator returns above.
    return "?";
}

}  // namespace quenda::vprinter
