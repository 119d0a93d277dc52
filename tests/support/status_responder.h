// A printer on the master side of a pseudo-terminal that answers status
// requests from a thread of its own, while the test calls the library.
#ifndef QUENDA_TESTS_STATUS_RESPONDER_H
#define QUENDA_TESTS_STATUS_RESPONDER_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pseudo_terminal.h"

namespace quenda_test {

struct ScriptedReply {
    char byte;
    int delay_ms;  // between the request's arrival and the reply
};

class StatusResponder {
public:
    // For each reply in turn: takes what arrives up to and including the
    // status request (05 00), waits the reply's delay, writes the reply byte.
    StatusResponder(PseudoTerminal& pty, std::vector<ScriptedReply> replies);
    ~StatusResponder();
    StatusResponder(const StatusResponder&) = delete;
    StatusResponder& operator=(const StatusResponder&) = delete;

    // Waits until `count` replies have been written; false after `timeout_ms`.
    bool wait_for_replies(std::size_t count, int timeout_ms = 5000);
    // Waits for the end of the script; every byte it took, in order.
    std::string received();

private:
    void serve(PseudoTerminal& pty, std::vector<ScriptedReply> replies);

    std::mutex mutex_;
    std::condition_variable replied_;
    std::size_t replies_written_ = 0;
    std::string received_;
    std::thread thread_;
};

}  // namespace quenda_test

#endif
