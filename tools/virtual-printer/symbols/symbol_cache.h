// The last few barcodes encoded: a receipt printed again and again shows the
// same symbols, and encoding is most of what drawing a barcode costs.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "barcode_symbol.h"

namespace quenda::vprinter {

class SymbolCache {
public:
    // The symbol for this barcode, encoded now unless it is among the last few.
    std::shared_ptr<const EncodedBarcode> get(const Barcode& barcode);

private:
    static constexpr size_t kKept = 8;
    std::vector<std::pair<Barcode, std::shared_ptr<const EncodedBarcode>>> kept_;  // newest last
};

}  // namespace quenda::vprinter
