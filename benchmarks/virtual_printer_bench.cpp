// The virtual printer's core decoding a receipt-sized stream, and the
// renderer drawing that receipt's page into a PNG file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "page_renderer.h"
#include "printer_core.h"

namespace {

using quenda::vprinter::ManualClock;
using quenda::vprinter::PrinterCore;
using quenda::vprinter::Settings;

// A styled header, forty item lines, totals, a barcode, a PDF417 and a cut,
// as the library sends them.
std::string receipt_stream() {
    std::string s;
    s += "\x1B\x57\x00\x12\x1B\x35\x1B\x2D\x00\x1B\x57\x01\x1B\x45";  // expanded, emphasized
    s += "   MERCADO CENTRAL\n";
    s += std::string("\x1B\x57\x00\x12\x1B\x35\x1B\x2D\x00\x1B\x57\x00\x1B\x46", 15);
    for (int i = 1; i <= 40; ++i) {
        s += "Item " + std::to_string(i) + " ........................... " + std::to_string(i * 3) + ",50\n";
    }
    s += std::string("\x1B\x0F\x00", 3) + "Total                                          123,45\n";
    s += std::string("\x1D\x68\x50\x1D\x77\x03\x1D\x48\x02\x1D\x66\x00\x1D\x6B\x84\x00\x00", 17);
    s += std::string("\x1D\x6B\x02", 3) + "789012345678" + std::string(1, '\0');
    const std::string pdf_text = "Receipt 000123 2024-05-01 total 123,45";
    s += std::string("\x1D\x6B\x80\x02\x02\x02\x00", 7);
    s += static_cast<char>(pdf_text.size());
    s += '\0';
    s += pdf_text;
    s += "\x1B\x77";  // full cut
    return s;
}

void DecodeReceipt(benchmark::State& state) {
    const std::string stream = receipt_stream();
    for (auto _ : state) {
        ManualClock clock;
        PrinterCore core(Settings{}, clock.source());
        core.feed(stream);
        core.finish();
        benchmark::DoNotOptimize(core.pages().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(DecodeReceipt);

void RenderReceiptPng(benchmark::State& state) {
    ManualClock clock;
    PrinterCore core(Settings{}, clock.source());
    core.feed(receipt_stream());
    core.finish();
    std::error_code error;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quenda-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir, error);
    const std::filesystem::path file = dir / "page.png";
    for (auto _ : state) {
        std::string message;
        if (!quenda::vprinter::render_page_png(core.pages().front(), file, nullptr, &message)) {
            state.SkipWithError(message.c_str());
            break;
        }
    }
    std::filesystem::remove_all(dir, error);
}
BENCHMARK(RenderReceiptPng)->Unit(benchmark::kMillisecond);

}  // namespace
