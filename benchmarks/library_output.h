// The library's real output for the sample receipt: the bytes it writes
// for the 33 calls, captured through the recording fake of the serial layer
// (what would go on the wire).
#pragma once

#include <string>

namespace quenda_bench {

// Empty when a call did not print.
std::string sample_receipt_bytes();

}  // namespace quenda_bench
