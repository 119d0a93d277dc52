// The timed waits on the system's monotonic clock.
#include "monotonic_clock.h"

#include <cerrno>

namespace quenda {

timespec monotonic_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

void sleep_until(const timespec& deadline) {
    // An absolute deadline, so that a resumed sleep neither stretches nor
    // cuts the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace quenda
