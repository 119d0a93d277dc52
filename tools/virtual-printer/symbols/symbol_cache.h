// The last few barcodes encoded: a receipt printed again and again shows the
// same symbols, and encoding is most of what drawing a barcode costs.
#pragma once

#include <memory>

#include "barcode_symbol.h"
#include "recent_values.h"

namespace quenda::vprinter {

class SymbolCache {
public:
    // The symbol for this barcode, encoded now unless it is among the last few.
    std::shared_ptr<const EncodedBarcode> get(const Barcode& barcode);

private:
    RecentValues<Barcode, EncodedBarcode, 8> kept_;
};

}  // namespace quenda::vprinter
