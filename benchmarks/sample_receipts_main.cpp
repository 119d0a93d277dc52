// Writes the library's real output for N sample receipts to standard output,
// as a stream for `quenda-virtual-printer render`:
//
//   quenda_sample_receipts 1000 > receipts.bin
#include <cstdio>
#include <cstdlib>

#include "library_output.h"

int main(int argc, char** argv) {
    const long count = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: quenda_sample_receipts N > FILE\n");
        return 2;
    }
    const std::string receipt = quenda_bench::sample_receipt_bytes();
    if (receipt.empty()) {
        std::fprintf(stderr, "quenda_sample_receipts: the library did not print the receipt\n");
        return 1;
    }
    for (long i = 0; i < count; ++i)
        if (std::fwrite(receipt.data(), 1, receipt.size(), stdout) != receipt.size()) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
