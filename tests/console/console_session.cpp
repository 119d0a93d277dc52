/*
 * Runs the console as a child on two pipes, one to type into and one to read from. All reading
 * goes through read_some, which adds to output_ and marks the end in eof_; wait_for and
 * read_to_end repeat it under a single deadline. wait_exit reads to the end before it reaps the
 * child, so the input must be closed or option 99 sent first, or the console waits for more until
 * it is killed.
 */
#include "console_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include "deadline.h"
#include "programs.h"
#include "retry_on_eintr.h"
#include "ttys0_namespace.h"

namespace quenda_test {
namespace {

// A console that has died must not take the test down with SIGPIPE.
void ignore_sigpipe_once() {
    // A static initializer runs once, however many sessions are made; the setting holds for the
    // whole test process.
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

}  // namespace

const char* console_program() { return QUENDA_TEST_QUENDA_PROGRAM; }

const std::string& expected_menu() {
    static const std::string menu = [] {
        std::ifstream in(QUENDA_CONSOLE_EXPECTED_DIR "/menu.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        // The menu ends at "Your option: "; a final newline is the editor's.
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }();
    return menu;
}

ConsoleSession::ConsoleSession(const std::string& ttys0_slave) {
    ignore_sigpipe_once();
    int in[2], out[2];
    // Returning early leaves pid_ at -1, so started() is false.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    // The console gets the two pipe ends as its standard input and output and
    // no other descriptor of this process (none of the pseudo-terminal's).
    ProgramStart start;
    start.argv = {console_program()};
    start.in = in[0];
    start.out = out[1];
    start.ttys0_slave = ttys0_slave;
    pid_ = start_program(start);
    // The parent must drop its copies of the child's ends: with out[1] still open here, the output
    // would never reach its end.
    close(in[0]);
    close(out[1]);
    to_console_ = in[1];
    from_console_ = out[0];
    if (pid_ <= 0) {
        pid_ = -1;
        close_input();
    }
}

ConsoleSession::~ConsoleSession() {
    close_input();
    if (pid_ > 0 && !reaped_) wait_exit();
    if (from_console_ >= 0) close(from_console_);
}

// Writes until all is taken, since a pipe may accept only part. False when the console is gone or
// the input is closed.
bool ConsoleSession::send(const std::string& input) {
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = quenda::retry_on_eintr(
            [&] { return write(to_console_, input.data() + done, input.size() - done); });
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ConsoleSession::close_input() {
    if (to_console_ >= 0) close(to_console_);
    to_console_ = -1;
}

// True means new output or the end of it, so callers look at eof_ as well.
bool ConsoleSession::read_some(int timeout_ms) {
    if (eof_ || from_console_ < 0) {
        eof_ = true;
        return true;
    }
    pollfd p{from_console_, POLLIN, 0};
    const int rc = quenda::retry_on_eintr([&] { return poll(&p, 1, timeout_ms); });
    if (rc <= 0) return false;
    char buf[4096];
    const ssize_t n = quenda::retry_on_eintr([&] { return read(from_console_, buf, sizeof buf); });
    // A read error counts as the end, so no caller loops on it.
    if (n <= 0) {
        eof_ = true;
        return true;
    }
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
}

bool ConsoleSession::wait_for(const std::string& text, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Searches all the output kept, so a text split over two reads is found; looking before
        // the eof_ test also finds one in the last bytes.
        std::size_t at = output_.find(text, found_);
        if (at != std::string::npos) {
            found_ = at + text.size();
            return true;
        }
        if (eof_) return false;
        if (!read_some(remaining_ms(deadline))) return false;
    }
}

bool ConsoleSession::read_to_end(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!eof_) {
        if (!read_some(remaining_ms(deadline))) return false;
    }
    return true;
}

int ConsoleSession::wait_exit(int timeout_ms) {
    if (pid_ <= 0 || reaped_) return -1;
    // Reading comes before waiting, because a console blocked on a full pipe would never exit.
    bool ended = read_to_end(timeout_ms);
    if (!ended) kill(pid_, SIGKILL);  // only our own child, by its pid
    int status = quenda_ns::wait_for_child(pid_);
    reaped_ = true;
    return ended ? status : -1;
}

}  // namespace quenda_test
