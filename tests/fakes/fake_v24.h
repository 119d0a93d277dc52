// A recording fake of the serial layer (v24.h), linked into the unit tests in
// place of the termios implementation. It keeps the same contract: results
// are scripted, every call is logged, every written piece is kept.
#ifndef QUENDA_TESTS_FAKE_V24_H
#define QUENDA_TESTS_FAKE_V24_H

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "v24.h"

namespace fake {

struct LineReading {
    int result;  // what v24GetDSR / v24GetCTS returns
    int state;   // what it stores when the result is 0
};

struct V24 {
    // Scripted results.
    bool open_fails = false;
    int set_parameters_result = 0;
    int set_timeouts_result = 0;
    int drain_result = 0;
    int flush_rx_result = 0;
    int flush_tx_result = 0;
    int close_result = 0;
    int fail_write_number = 0;      // the n-th write (1-based) returns -1; 0: none
    int write_result_override = 0;  // when non-zero, every accepted write returns this
    // Reply bytes for v24Read, one per call; -1 scripts a failing read. An
    // empty queue reads as the time-out (0 bytes).
    std::deque<int> replies;
    std::deque<LineReading> dsr;  // once empty, reading fails (-1)
    std::deque<LineReading> cts;
    // Runs after each call is logged, with the call's name, before the call
    // does anything else: lets a test misbehave mid-call (raise a signal...).
    std::function<void(const std::string&)> on_call;

    // What happened.
    std::vector<std::string> calls;    // "v24OpenPort", "v24Write", ...
    std::vector<std::string> written;  // the bytes of each v24Write, in order
    std::string opened_name;
    unsigned int opened_flags = 0;
    int baudrate = -1, datasize = -1, parity = -1, timeout = -1;
    int writes = 0;
    int open_handles = 0;  // opened and not yet closed
};

// The fake's state; reset() gives a fresh one.
V24& v24();
void reset_v24();

// The handle value the fake hands out.
v24_port_t* v24_handle();

}  // namespace fake

#endif
