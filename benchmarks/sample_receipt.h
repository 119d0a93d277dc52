// The receipt the benchmarks print through the library: a styled header, 20
// item lines, the totals, three linear barcodes (EAN-13, Code 39, Code 128),
// a PDF417 and a cut, 33 library calls, 2,089 bytes on the wire.
#pragma once

#include <vector>

namespace quenda_bench {

// Prints it on the port the library has open; each call's result (1 when it
// printed), in order.
std::vector<int> print_sample_receipt();

}  // namespace quenda_bench
