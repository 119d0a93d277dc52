// The live view's own files (fronts/web/), built into the program.
#pragma once

#include <string_view>

namespace quenda::vprinter {

struct WebAsset {
    std::string_view path;  // "/index.html"
    std::string_view content_type;
    std::string_view content;
};

// The asset served at `path`, or null.
const WebAsset* find_web_asset(std::string_view path);

}  // namespace quenda::vprinter
