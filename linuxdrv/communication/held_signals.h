// Holds SIGINT and SIGTERM back for the life of the object. The library's
// calls that take or give back memory run so: the clean-up ends the process
// through exit(), whose handlers (a sanitizer's leak check among them) must
// not find the allocator stopped in the middle of a call.
#ifndef QUENDA_HELD_SIGNALS_H
#define QUENDA_HELD_SIGNALS_H

#include <signal.h>

namespace quenda {

class SignalsHeldBack {
public:
    SignalsHeldBack() {
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGINT);
        sigaddset(&both, SIGTERM);
        sigprocmask(SIG_BLOCK, &both, &saved_);
    }
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t saved_{};
};

}  // namespace quenda

#endif
