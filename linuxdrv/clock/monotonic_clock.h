// The clock of the library's timed waits: the queries' pauses and the
// document polls. The library links the system's monotonic clock
// (monotonic_clock.cpp); the unit tests link a clock they set in its place.
#ifndef QUENDA_MONOTONIC_CLOCK_H
#define QUENDA_MONOTONIC_CLOCK_H

#include <time.h>

namespace quenda {

// The time now on the monotonic clock.
timespec monotonic_now();

// Returns once the monotonic clock has reached the deadline, at once when it
// has passed. An interrupted sleep goes on to the same deadline; a deadline
// that is not a valid time (tv_nsec outside 0..999999999) is not slept to.
void sleep_until(const timespec& deadline);

}  // namespace quenda

#endif
