// Starting the live view (`--web [ADDRESS:]PORT`) of a run or a serve.
#pragma once

#include <memory>
#include <string>

#include "web_front.h"

namespace quenda::vprinter::cli {

// Serves the live view at `address` with `options` (its address and port
// taken from `address`) and prints its URL; null, with the reason, when the
// address is not one or cannot be bound.
std::unique_ptr<WebFront> start_live_view(const std::string& address, WebOptions options, std::string* error);

}  // namespace quenda::vprinter::cli
