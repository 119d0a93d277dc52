/*
 * Hands equal barcodes one shared encoding while it is kept.
 */
#include "symbol_cache.h"

namespace quenda::vprinter {

std::shared_ptr<const EncodedBarcode> SymbolCache::get(const Barcode& barcode) {
    // Refused and too-wide results are kept too.
    return kept_.get(barcode, encode_barcode);
}

}  // namespace quenda::vprinter
