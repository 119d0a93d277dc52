// A pseudo-terminal pair for tests that talk to the real serial layer: the
// library opens the slave (directly, or as "/dev/ttyS0" through
// ttys0_child.h) and the test plays the printer on the master.
#ifndef QUENDA_TESTS_PSEUDO_TERMINAL_H
#define QUENDA_TESTS_PSEUDO_TERMINAL_H

#include <string>

namespace quenda_test {

class PseudoTerminal {
public:
    // Opens the pair with the slave in raw mode. The fixture keeps its own
    // slave descriptor open unless told otherwise, so the line is not hung
    // up while the code under test has the slave closed.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& slave_path() const { return slave_path_; }

    // Drops the fixture's own slave descriptor: from then on the master
    // sees the hang-up (EIO) once the code under test closes the slave.
    void close_own_slave();
    // Hangs up the line from the printer's side.
    void close_master();

    // Reads until `count` bytes have arrived or `timeout_ms` passed; returns
    // what arrived (shorter on time-out or hang-up).
    std::string read_exactly(std::size_t count, int timeout_ms = 5000);
    // Reads what arrives until the line stays quiet for `quiet_ms`.
    std::string read_until_quiet(int quiet_ms = 200, int timeout_ms = 5000);
    // Waits up to `timeout_ms` for the slave to be closed by everyone
    // (the master reads EIO). True when it was.
    bool wait_for_hangup(int timeout_ms = 5000);
    // Writes all bytes to the master (what the printer sends back).
    bool write(const std::string& bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
};

}  // namespace quenda_test

#endif
