/*
 * Implements quenda's monotonic_now and sleep_until on one global Clock, which tests reach through
 * clock().
 */
#include "fake_clock.h"

#include "monotonic_clock.h"

namespace fake {
namespace {
Clock g_clock;

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
}  // namespace

Clock& clock() { return g_clock; }
// Assigns in place, so references from clock() stay valid.
void reset_clock() { g_clock = Clock{}; }

long long nanoseconds_between(const timespec& a, const timespec& b) {
    return (static_cast<long long>(b.tv_sec) - a.tv_sec) * 1000000000LL + (b.tv_nsec - a.tv_nsec);
}

}  // namespace fake

namespace quenda {

timespec monotonic_now() { return fake::clock().now; }

void sleep_until(const timespec& deadline) {
    fake::Clock& c = fake::clock();
    // Recorded before the check, so refused deadlines are listed too.
    c.deadlines.push_back(deadline);
    if (deadline.tv_nsec < 0 || deadline.tv_nsec >= 1000000000L) return;
    // A past deadline never turns the clock back.
    if (fake::earlier(c.now, deadline)) c.now = deadline;
}

}  // namespace quenda
