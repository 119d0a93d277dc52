/*
 * Fills the options from the address, starts the web front and prints its URL only once it has
 * started; a failure at either step returns null.
 */
#include "live_view.h"

#include <cstdio>

namespace quenda::vprinter::cli {

std::unique_ptr<WebFront> start_live_view(const std::string& address, WebOptions options,
                                          std::string* error) {
    if (!parse_web_address(address, &options, error)) return nullptr;
    auto front = std::make_unique<WebFront>(std::move(options));
    if (!front->start(error)) return nullptr;
    std::fprintf(stderr, "quenda-virtual-printer: the live view is at %s\n", front->url().c_str());
    return front;
}

}  // namespace quenda::vprinter::cli
