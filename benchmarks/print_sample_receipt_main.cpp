// Prints the benchmarks' sample receipt on a port, as a shop's program would
// print it directly: the reference for the time a job takes through CUPS.
//
//   quenda_print_sample_receipt [DEVICE]   DEVICE defaults to /dev/ttyS0
#include <cstdio>
#include <string>

#include "quenda.h"
#include "sample_receipt.h"

int main(int argc, char** argv) {
    std::string device = argc > 1 ? argv[1] : "/dev/ttyS0";
    if (InitializePort(device.data()) != 1) {
        std::fprintf(stderr, "quenda_print_sample_receipt: cannot open %s\n", device.c_str());
        return 1;
    }
    int failures = 0;
    for (int result : quenda_bench::print_sample_receipt()) failures += result != 1;
    return ClosePort() == 1 && failures == 0 ? 0 : 1;
}
