// Plays the printer on the master end of a pseudo-terminal: records every
// byte that reaches the line and answers each serial status request (05 00)
// with the next prepared reply byte, or with silence when none is left.
#ifndef QUENDA_TESTS_PRINTER_RESPONDER_H
#define QUENDA_TESTS_PRINTER_RESPONDER_H

#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace quenda_test {

class PrinterResponder {
public:
    PrinterResponder(int master_fd, std::string replies);
    ~PrinterResponder();
    PrinterResponder(const PrinterResponder&) = delete;
    PrinterResponder& operator=(const PrinterResponder&) = delete;

    // Waits until the line is hung up (every slave descriptor closed: call it
    // once the console has ended and the fixture's own slave is closed) and
    // returns every byte received. `hung_up` tells whether the hang-up came
    // within the time-out; a false one means the bytes may be incomplete.
    std::string finish(bool& hung_up);

private:
    void run();

    int master_;
    std::mutex mutex_;
    std::string received_;
    std::deque<char> replies_;
    bool hung_up_ = false;
    std::thread thread_;
};

}  // namespace quenda_test

#endif
