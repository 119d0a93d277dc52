// Runs the test-quenda console as a child process with its standard input and
// output on pipes, so that a test can type at it and read what it shows.
#ifndef QUENDA_TESTS_CONSOLE_SESSION_H
#define QUENDA_TESTS_CONSOLE_SESSION_H

#include <sys/types.h>

#include <string>

namespace quenda_test {

// How long any wait on the console may take before the test fails instead of
// hanging. Generous: it bounds a failure, it is not a speed goal.
inline constexpr int kConsoleTimeoutMs = 20000;

class ConsoleSession {
public:
    // Starts the console. With a pseudo-terminal slave path, the console runs
    // in a private mount namespace in which that slave is bound over
    // /dev/ttyS0; without one, it runs as it is and must never be given a
    // device name of a real port.
    explicit ConsoleSession(const std::string& ttys0_slave = {});
    // Closes the console's input and waits for it; a console that does not
    // end within the time-out is killed (by its pid) so no test leaves it.
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    bool started() const { return pid_ > 0; }

    // Types at the console.
    bool send(const std::string& input);
    // End of input, as a user typing Ctrl-D.
    void close_input();

    // Reads the console's output until `text` has appeared after what an
    // earlier wait found. False on time-out or when the output ended first.
    bool wait_for(const std::string& text, int timeout_ms = kConsoleTimeoutMs);
    // Reads until the console closes its output. False on time-out.
    bool read_to_end(int timeout_ms = kConsoleTimeoutMs);
    // Everything the console has shown so far.
    const std::string& output() const { return output_; }

    // Waits for the console to end; its raw wait status, or -1 when it did
    // not end within the time-out (it is then killed).
    int wait_exit(int timeout_ms = kConsoleTimeoutMs);

private:
    // Reads what is there within the time left; false on time-out, and
    // sets eof_ when the output has ended.
    bool read_some(int timeout_ms);

    pid_t pid_ = -1;
    int to_console_ = -1;
    int from_console_ = -1;
    bool eof_ = false;
    bool reaped_ = false;
    std::string output_;
    std::size_t found_ = 0;
};

// The full path of the test-quenda program under test.
const char* console_program();

// The console's menu, as shown before every choice (a hand-written fixture).
const std::string& expected_menu();

}  // namespace quenda_test

#endif
