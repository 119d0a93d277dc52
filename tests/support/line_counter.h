// Counts what the serial layer does to one line at the C library's boundary:
// every write(2) and every tcdrain(3) on the device, and the bytes written
// between two drains. Programs that link it are linked with
// -Wl,--wrap=write,--wrap=tcdrain, so the real layer's own calls are seen
// (and then made exactly as they would be).
#ifndef QUENDA_TESTS_LINE_COUNTER_H
#define QUENDA_TESTS_LINE_COUNTER_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace quenda_test {

struct LineUse {
    std::vector<std::size_t> writes;  // bytes of each write(2), in order
    std::vector<std::size_t> bursts;  // bytes written since the previous drain, one per tcdrain(3)
    std::size_t undrained = 0;        // bytes written since the last drain

    std::size_t bytes() const;
};

// From now on, counts the calls on the character device at `path` (any
// descriptor of it, however it was opened), starting from nothing. False
// when `path` is not a character device.
bool count_line_use(const std::string& path);

// What was counted since count_line_use.
const LineUse& line_use();

// A LineUse as text and back, to hand it from a child process to its parent.
void put_line_use(std::ostream& out, const LineUse& use);
bool get_line_use(std::istream& in, LineUse& use);

// Runs `body` in a child that sees `slave_path` as "/dev/ttyS0" (see
// ttys0_child.h) and gives back what the body wrote to its stream. True
// when the child exited with status 0 (body's result); otherwise `why` says
// what happened.
bool run_reporting_child(const std::string& slave_path, const std::function<int(std::ostream&)>& body,
                         std::string& report, std::string& why);

}  // namespace quenda_test

#endif
