// What each link holds at this moment. The links record every step of
// obtaining and giving back their port here, so that the clean-up handler
// releases exactly what is held, even in the middle of an open, and so that
// an open while a port is held can close that port first.
#ifndef QUENDA_PORT_HOLDINGS_H
#define QUENDA_PORT_HOLDINGS_H

#include <csignal>

namespace quenda {

enum ParallelHolding : int {
    kParNothing = 0,
    kParListRead = 1,    // Tarv_ParPorts is allocated
    kParPortOpened = 2,  // ... and the port is open
    kParPortClaimed = 3  // ... and claimed
};

extern volatile sig_atomic_t g_parallel_holding;
extern volatile sig_atomic_t g_serial_held;  // 1 while Tarv_SerPort is an open handle

}  // namespace quenda

#endif
