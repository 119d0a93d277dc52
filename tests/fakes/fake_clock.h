// A clock the unit tests set, linked in place of the monotonic clock
// (monotonic_clock.h). Sleeping moves it to the deadline at once; a deadline
// that is not a valid time is refused as clock_nanosleep refuses it (EINVAL),
// so the wait ends at once and the clock stays.
#ifndef QUENDA_TESTS_FAKE_CLOCK_H
#define QUENDA_TESTS_FAKE_CLOCK_H

#include <time.h>

#include <vector>

namespace fake {

struct Clock {
    timespec now{1000, 0};
    std::vector<timespec> deadlines;  // every deadline slept to, in order
};

Clock& clock();
void reset_clock();

// Nanoseconds from a to b.
long long nanoseconds_between(const timespec& a, const timespec& b);

}  // namespace fake

#endif
