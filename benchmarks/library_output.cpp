/*
 * Prints the sample receipt into the recording fake of the serial layer and joins the recorded
 * writes into one string, with the library reset before and after.
 */
#include "library_output.h"

#include "driver_fixture.h"
#include "sample_receipt.h"

namespace quenda_bench {

std::string sample_receipt_bytes() {
    quenda_test::reset_library();
    std::string bytes;
    if (IniciaPorta(const_cast<char*>("/dev/ttyS0")) == 1) {
        // Whatever the open recorded is dropped, so the result starts with the receipt's own
        // bytes.
        fake::v24().written.clear();
        bool all_printed = true;
        for (int result : print_sample_receipt()) all_printed = all_printed && result == 1;
        for (const std::string& piece : fake::v24().written) bytes += piece;
        // One failed call discards the whole text, so a caller gets a full receipt or nothing.
        if (!all_printed) bytes.clear();
        FechaPorta();
    }
    quenda_test::reset_library();
    return bytes;
}

}  // namespace quenda_bench
