// The SIGINT/SIGTERM clean-up that releases the printer port when a program
// holding it is interrupted, and ends the process with exit status 99.
#ifndef QUENDA_SIGNAL_CLEANUP_H
#define QUENDA_SIGNAL_CLEANUP_H

namespace quenda {

inline constexpr int kInterruptedExitStatus = 99;

void installSignalhandler();
void uninstallSignalhandler();

}  // namespace quenda

#endif
