// The library's own processor time per call, through the recording fakes of
// the serial layer: formatted text and a barcode. No line, no kernel: what a
// call costs on a serial line is quenda_line_bench's to say.
#include <benchmark/benchmark.h>

#include "driver_fixture.h"

namespace {

// Opens the fake serial port; the fake's records are emptied after each
// call so they do not grow with the iterations.
class SerialPort {
public:
    SerialPort() {
        quenda_test::reset_library();
        IniciaPorta(const_cast<char*>("/dev/ttyS0"));
    }
    ~SerialPort() {
        FechaPorta();
        quenda_test::reset_library();
    }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    static void forget() {
        fake::v24().calls.clear();
        fake::v24().written.clear();
    }
};

void FormatTXThroughTheFakes(benchmark::State& state) {
    SerialPort port;
    char text[] = "Item 12 ........................... 36,50\n";
    for (auto _ : state) {
        if (FormatTX(text, 1, 0, 0, 1, 1) != 1) {
            state.SkipWithError("FormatTX failed");
            break;
        }
        SerialPort::forget();
    }
}
BENCHMARK(FormatTXThroughTheFakes);

void Code128ThroughTheFakes(benchmark::State& state) {
    SerialPort port;
    char code[] = "Receipt 000123";
    for (auto _ : state) {
        if (Print_CODE128_Barcode(code) != 1) {
            state.SkipWithError("Print_CODE128_Barcode failed");
            break;
        }
        SerialPort::forget();
    }
}
BENCHMARK(Code128ThroughTheFakes);

}  // namespace
