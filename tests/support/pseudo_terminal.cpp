/*
 * Drives the master end of a pseudo-terminal pair on behalf of a test. The constructor opens both
 * ends, and a failed open leaves both descriptors at -1. The three readers share one pattern: turn
 * the time-out into a deadline, poll for what is left of it, then read what is there. Waiting for
 * a hang-up needs close_own_slave first, because the pair's own slave descriptor keeps the line
 * up.
 */
#include "pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "deadline.h"
#include "retry_on_eintr.h"

namespace quenda_test {
namespace {

using quenda::retry_on_eintr;

// Waits for input on fd; 1 readable (or hung up), 0 time-out, -1 error.
int wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    const int rc = retry_on_eintr([&] { return poll(&p, 1, timeout_ms); });
    // poll reports a hang-up or an error without being asked, so 1 promises only that read has
    // something to tell.
    return rc <= 0 ? rc : 1;
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    char name[128] = {0};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    slave_path_ = name;
    // Without raw mode the terminal would echo and translate bytes, and binary data would not pass
    // unchanged.
    termios tio{};
    if (tcgetattr(slave_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
    }
}

PseudoTerminal::~PseudoTerminal() {
    close_own_slave();
    close_master();
}

void PseudoTerminal::close_own_slave() {
    if (slave_ >= 0) close(slave_);
    // The -1 makes a second call, such as the destructor's, do nothing.
    slave_ = -1;
}

void PseudoTerminal::close_master() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

std::string PseudoTerminal::read_exactly(std::size_t count, int timeout_ms) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    char buf[4096];
    while (out.size() < count) {
        if (wait_readable(master_, remaining_ms(deadline)) != 1) break;
        // Asks only for what is missing, so later bytes stay queued for the next read.
        std::size_t want = count - out.size();
        const ssize_t n =
            retry_on_eintr([&] { return read(master_, buf, want < sizeof buf ? want : sizeof buf); });
        if (n <= 0) break;  // EIO: every slave descriptor is closed
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::string PseudoTerminal::read_until_quiet(int quiet_ms, int timeout_ms) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    char buf[4096];
    for (;;) {
        int wait = remaining_ms(deadline);
        // With 200 ms of quiet asked for and 50 ms left, waits 50.
        if (wait > quiet_ms) wait = quiet_ms;
        if (wait_readable(master_, wait) != 1) break;
        const ssize_t n = retry_on_eintr([&] { return read(master_, buf, sizeof buf); });
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

bool PseudoTerminal::wait_for_hangup(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    char buf[4096];
    for (;;) {
        if (wait_readable(master_, remaining_ms(deadline)) != 1) return false;
        const ssize_t n = retry_on_eintr([&] { return read(master_, buf, sizeof buf); });
        if (n < 0 && errno == EIO) return true;
        if (n == 0) return true;
        if (n < 0) return false;
        // Data still in flight: keep draining.
    }
}

bool PseudoTerminal::write(const std::string& bytes) {
    std::size_t done = 0;
    // A write may take only part of the bytes; the loop sends the rest.
    while (done < bytes.size()) {
        const ssize_t n =
            retry_on_eintr([&] { return ::write(master_, bytes.data() + done, bytes.size() - done); });
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace quenda_test
