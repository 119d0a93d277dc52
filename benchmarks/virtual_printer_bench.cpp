// The virtual printer on the library's real output (the sample receipt, 1, 100
// and 1,000 of them in one stream): decoding alone (the core, its transcript
// taken as a run takes it), and rendering (decoding, drawing, encoding and
// writing every picture and the transcript into a folder, as `render` does).
// Rendering reports, over wall-clock time, receipts and dot rows per second,
// the same as a multiple of a real printer's 2,000 rows/s (250 mm/s at 8
// dots/mm), and the process's peak resident memory during the benchmark.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "library_output.h"
#include "output_directory.h"
#include "printer_core.h"
#include "printer_output.h"

namespace {

using quenda::vprinter::CompletedPage;
using quenda::vprinter::ManualClock;
using quenda::vprinter::OutputDirectory;
using quenda::vprinter::PageListener;
using quenda::vprinter::PrinterCore;
using quenda::vprinter::PrinterOutput;
using quenda::vprinter::Settings;

constexpr double kRealPrinterRowsPerSecond = 2000.0;
constexpr size_t kChunk = 65536;  // as `render` reads its input

const std::string& receipt() {
    static const std::string bytes = quenda_bench::sample_receipt_bytes();
    return bytes;
}

std::string receipts(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += receipt();
    return s;
}

// The peak resident memory from now on (Linux: clear_refs 5 resets it),
// once what earlier benchmarks freed is handed back.
void reset_peak_memory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peak_memory_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "VmHWM:" && status >> kb) break;
    return static_cast<double>(kb) / 1024.0;
}

// A picture's height in dots, from its PNG header.
long png_height(const std::string& file) {
    std::array<unsigned char, 24> header{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return 0;
    return long{header[20]} << 24 | long{header[21]} << 16 | long{header[22]} << 8 | long{header[23]};
}

class RowCounter : public PageListener {
public:
    void page_complete(const CompletedPage& page) override {
        for (const std::string& f : page.files) rows += png_height(f);
    }
    long rows = 0;
};

void DecodeLibraryOutput(benchmark::State& state) {
    if (receipt().empty()) return state.SkipWithError("the library did not print the receipt");
    const std::string stream = receipts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ManualClock clock;
        PrinterCore core(Settings{}, clock.source());
        size_t pieces = 0;
        core.stream_pages([&pieces](quenda::vprinter::PagePiece&&) { ++pieces; });
        for (size_t at = 0; at < stream.size(); at += kChunk) {
            core.feed(reinterpret_cast<const uint8_t*>(stream.data()) + at,
                      std::min(kChunk, stream.size() - at));
            benchmark::DoNotOptimize(core.take_transcript());
        }
        core.finish();
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(DecodeLibraryOutput)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void RenderLibraryOutput(benchmark::State& state) {
    if (receipt().empty()) return state.SkipWithError("the library did not print the receipt");
    const int count = static_cast<int>(state.range(0));
    const std::string stream = receipts(count);
    std::string pattern = (std::filesystem::temp_directory_path() / "quenda-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
    const std::filesystem::path dir = pattern;
    RowCounter counter;
    reset_peak_memory();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string error;
        std::optional<OutputDirectory> out = OutputDirectory::open(dir, &error);
        if (!out) {
            state.SkipWithError(error.c_str());
            break;
        }
        ManualClock clock;
        PrinterCore core(Settings{}, clock.source());
        PrinterOutput output(std::move(*out), &counter);
        output.attach(core);
        for (size_t at = 0; at < stream.size(); at += kChunk) {
            core.feed(reinterpret_cast<const uint8_t*>(stream.data()) + at,
                      std::min(kChunk, stream.size() - at));
            output.write_transcript();
        }
        core.finish();
        if (!output.finish(&error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rows_per_second = static_cast<double>(counter.rows) / seconds;
    state.counters["receipts/s"] =
        static_cast<double>(count) * static_cast<double>(state.iterations()) / seconds;
    state.counters["dot_rows/s"] = rows_per_second;
    state.counters["x_real_time"] = rows_per_second / kRealPrinterRowsPerSecond;
    state.counters["peak_MB"] = peak_memory_mb();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(RenderLibraryOutput)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
