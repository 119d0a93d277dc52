// The last few values made from their keys, the newest kept longest: what the
// symbol caches share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace quenda::vprinter {

template <typename Key, typename Value, size_t Kept>
class RecentValues {
public:
    // The value for key: made by make(key) now unless it is among the last few.
    template <typename Make>
    std::shared_ptr<const Value> get(const Key& key, Make make) {
        const auto found =
            std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == key; });
        if (found != kept_.end()) {
            std::rotate(found, found + 1, kept_.end());  // the newest last
            return kept_.back().second;
        }
        if (kept_.size() == Kept) kept_.erase(kept_.begin());
        kept_.emplace_back(key, std::make_shared<const Value>(make(key)));
        return kept_.back().second;
    }

private:
    std::vector<std::pair<Key, std::shared_ptr<const Value>>> kept_;  // newest last
};

}  // namespace quenda::vprinter
