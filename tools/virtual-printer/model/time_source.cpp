/*
 * Wraps the steady clock as a TimeSource that counts nanoseconds from the clock's own epoch.
 */
#include "time_source.h"

namespace quenda::vprinter {

TimeSource steady_time_source() {
    return [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

}  // namespace quenda::vprinter
