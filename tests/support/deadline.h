// Deadlines for tests that wait on descriptors: every wait is bounded, and a
// test that runs out of time fails instead of hanging.
#ifndef QUENDA_TESTS_DEADLINE_H
#define QUENDA_TESTS_DEADLINE_H

#include <chrono>

namespace quenda_test {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, never negative (a poll time-out).
inline int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace quenda_test

#endif
