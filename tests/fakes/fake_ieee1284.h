// A recording fake of libieee1284, linked into the unit tests in place of the
// real library. It follows libieee1284's contract for the calls the parallel
// link makes: scripted results, a log of calls, every written piece kept.
#ifndef QUENDA_TESTS_FAKE_IEEE1284_H
#define QUENDA_TESTS_FAKE_IEEE1284_H

#include <ieee1284.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fake {

struct Ieee1284 {
    // The machine's ports, by device file name; a null name is a port
    // without a device file.
    std::vector<const char*> port_files = {"/dev/parport0"};
    int find_ports_result = E1284_OK;
    bool find_ports_fills_list = true;  // false: a failure that leaves the list untouched
    int open_result = E1284_OK;
    int claim_result = E1284_OK;
    int close_result = E1284_OK;
    // Results of ieee1284_read_status in order; once empty, `idle_status`.
    std::deque<int> statuses;
    int idle_status = S1284_NACK | S1284_SELECT | S1284_NFAULT;
    // Results of ieee1284_compat_write in order; once empty, the count.
    std::deque<long> write_results;
    int fail_write_number = 0;  // the n-th write (1-based) gives E1284_TIMEDOUT; 0: none
    // Runs after each call is logged, with the logged text, before the call
    // does anything else: lets a test misbehave mid-call (raise a signal...).
    std::function<void(const std::string&)> on_call;

    // What happened.
    std::vector<std::string> calls;    // "find_ports", "open(/dev/parport0)", ...
    std::vector<std::string> written;  // the bytes of each compat write
    int writes = 0;
    int status_reads = 0;
    long timeout_sec = -1, timeout_usec = -1;
    int lists_allocated = 0;  // found and not yet freed
    int ports_open = 0;
    int ports_claimed = 0;
};

Ieee1284& ieee1284();
void reset_ieee1284();

}  // namespace fake

#endif
