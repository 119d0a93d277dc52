#include "status_responder.h"

#include <chrono>

namespace quenda_test {

StatusResponder::StatusResponder(PseudoTerminal& pty, std::vector<ScriptedReply> replies)
    : thread_([this, &pty, replies = std::move(replies)] { serve(pty, replies); }) {}

StatusResponder::~StatusResponder() {
    if (thread_.joinable()) thread_.join();
}

void StatusResponder::serve(PseudoTerminal& pty, std::vector<ScriptedReply> replies) {
    for (const ScriptedReply& reply : replies) {
        std::string request = pty.read_exactly(2);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        if (request.size() < 2) break;  // no request came: the script ends
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delay_ms));
        if (!pty.write(std::string(1, reply.byte))) break;
        std::lock_guard<std::mutex> lock(mutex_);
        ++replies_written_;
        replied_.notify_all();
    }
}

bool StatusResponder::wait_for_replies(std::size_t count, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return replied_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this, count] { return replies_written_ >= count; });
}

std::vector<std::string> StatusResponder::requests() {
    if (thread_.joinable()) thread_.join();
    return requests_;
}

}  // namespace quenda_test
