// A system call made again while a signal interrupts it, so that a handled
// signal is never taken for a failure.
#ifndef QUENDA_RETRY_ON_EINTR_H
#define QUENDA_RETRY_ON_EINTR_H

#include <cerrno>

namespace quenda {

// Calls `call` until it succeeds or fails with anything but EINTR, and
// returns its last result. `call` reports failure as system calls do: a
// negative result (-1) with errno set.
template <typename Call>
auto retry_on_eintr(Call call) {
    for (;;) {
        auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

}  // namespace quenda

#endif
