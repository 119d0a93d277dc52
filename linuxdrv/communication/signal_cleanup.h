// The SIGINT/SIGTERM clean-up that releases the printer port when a program
// holding it is interrupted, and ends the process with exit status 99.
#ifndef QUENDA_SIGNAL_CLEANUP_H
#define QUENDA_SIGNAL_CLEANUP_H

#include <csignal>

namespace quenda {

inline constexpr int kInterruptedExitStatus = 99;

// 1 from installSignalhandler until uninstallSignalhandler.
extern volatile sig_atomic_t g_cleanup_in_force;

// Sets the clean-up as the handler of both signals, each blocking the other
// while it runs.
void installSignalhandler();
// Restores the default disposition of both signals, when the clean-up is in
// force; leaves them alone otherwise.
void uninstallSignalhandler();

// What the layer above keeps of an open port, to forget when the clean-up
// has released it: run in the handler before the process ends, so it must be
// async-signal-safe (clearing a flag). One at a time; null for none.
void forget_on_interrupt(void (*forget)());

}  // namespace quenda

#endif
