// A call into libquenda.so.1 from C, through the dynamic linker as every
// program makes it: the baseline of what the Pascal and Java bindings add
// per call (benchmarks/binding-call-cost.sh runs the three side by side).
// No port is open, so each call does the library's own checks and no I/O.
#include <benchmark/benchmark.h>

#include "quenda.h"

namespace {

// A reserved operation: it does nothing, the cost of the call alone.
void NoOpCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SelectDithering(0));
}

// A text handed over: TarvosaTX finds no port open and returns 0.
void TextCall(benchmark::State& state) {
    char text[] = "Item 12 ........................... 36,50\n";
    for (auto _ : state) benchmark::DoNotOptimize(TarvosaTX(text));
}

}  // namespace

BENCHMARK(NoOpCall);
BENCHMARK(TextCall);
