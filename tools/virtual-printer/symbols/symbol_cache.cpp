#include "symbol_cache.h"

#include <algorithm>

namespace quenda::vprinter {

std::shared_ptr<const EncodedBarcode> SymbolCache::get(const Barcode& barcode) {
    const auto found =
        std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == barcode; });
    if (found != kept_.end()) {
        std::rotate(found, found + 1, kept_.end());  // the newest last
        return kept_.back().second;
    }
    if (kept_.size() == kKept) kept_.erase(kept_.begin());
    kept_.emplace_back(barcode, std::make_shared<const EncodedBarcode>(encode_barcode(barcode)));
    return kept_.back().second;
}

}  // namespace quenda::vprinter
