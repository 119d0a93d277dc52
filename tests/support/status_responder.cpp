/*
 * Plays a printer from a background thread that works through the scripted replies: it reads up to
 * the status request, waits, and writes the reply. The mutex guards the collected bytes and the
 * reply count, and each reply wakes wait_for_replies. The thread uses the pseudo-terminal by
 * reference, so that object has to outlive the thread.
 */
#include "status_responder.h"

#include <chrono>

namespace quenda_test {

StatusResponder::StatusResponder(PseudoTerminal& pty, std::vector<ScriptedReply> replies)
    : thread_([this, &pty, replies = std::move(replies)] { serve(pty, replies); }) {}

StatusResponder::~StatusResponder() {
    if (thread_.joinable()) thread_.join();
}

void StatusResponder::serve(PseudoTerminal& pty, std::vector<ScriptedReply> replies) {
    // The explicit length keeps the zero byte, which would otherwise end the literal.
    const std::string request("\x05\x00", 2);
    for (const ScriptedReply& reply : replies) {
        std::string taken;
        while (taken.size() < 2 || taken.compare(taken.size() - 2, 2, request) != 0) {
            // Single bytes, so that nothing behind the request is consumed before its reply.
            std::string byte = pty.read_exactly(1);
            if (byte.empty()) break;
            taken += byte;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_ += taken;
        }
        if (taken.size() < 2 || taken.compare(taken.size() - 2, 2, request) != 0) break;  // no request came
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

std::string StatusResponder::received() {
    // After the join no other thread writes received_, so it is read without the lock.
    if (thread_.joinable()) thread_.join();
    return received_;
}

}  // namespace quenda_test
