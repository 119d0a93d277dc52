// The printer's notion of "now". The core never reads a clock of its own:
// whoever builds it hands it a time source, so tests can move time by hand.
#pragma once

#include <chrono>
#include <functional>

namespace quenda::vprinter {

// Returns a monotonic time; only differences between two readings matter.
using TimeSource = std::function<std::chrono::nanoseconds()>;

// A time source over std::chrono::steady_clock, for the real fronts.
TimeSource steady_time_source();

// A clock that moves only when told to; for tests and offline rendering.
class ManualClock {
public:
    std::chrono::nanoseconds now() const { return now_; }
    void advance(std::chrono::nanoseconds step) { now_ += step; }
    // A time source reading this clock; the clock must outlive it.
    TimeSource source() const {
        return [this] { return now_; };
    }

private:
    std::chrono::nanoseconds now_{0};
};

}  // namespace quenda::vprinter
