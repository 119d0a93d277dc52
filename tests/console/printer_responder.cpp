/*
 * A background thread polls the descriptor, appends what it reads to a shared buffer and writes
 * back one queued byte for each request found there. It ends on a hang-up, at the deadline, or
 * when a poll or write fails. finish() joins the thread before copying the buffer and the flag, so
 * the result can no longer change.
 */
#include "printer_responder.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "console_session.h"
#include "retry_on_eintr.h"

namespace quenda_test {
namespace {

// The explicit length keeps the zero byte, which would otherwise end the string.
const std::string kStatusRequest("\x05\x00", 2);

}  // namespace

// thread_ is declared last in the class, so the members run() uses are built before the thread
// starts.
PrinterResponder::PrinterResponder(int master_fd, std::string replies)
    : master_(master_fd), replies_(replies.begin(), replies.end()), thread_([this] { run(); }) {}

PrinterResponder::~PrinterResponder() {
    if (thread_.joinable()) thread_.join();
}

void PrinterResponder::run() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(2 * kConsoleTimeoutMs);
    std::size_t answered_up_to = 0;  // requests before this offset have had their turn
    char buf[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        pollfd p{master_, POLLIN, 0};
        const int rc = quenda::retry_on_eintr([&] { return poll(&p, 1, static_cast<int>(left)); });
        if (rc <= 0) return;
        const ssize_t n = quenda::retry_on_eintr([&] { return read(master_, buf, sizeof buf); });
        std::lock_guard<std::mutex> lock(mutex_);
        if (n <= 0) {  // EIO: nobody holds the slave any more
            hung_up_ = true;
            return;
        }
        received_.append(buf, static_cast<std::size_t>(n));
        // The search covers all bytes received, not just buf, so a request split over two reads is
        // found once its second half arrives.
        for (std::size_t at; (at = received_.find(kStatusRequest, answered_up_to)) != std::string::npos;) {
            answered_up_to = at + kStatusRequest.size();
            if (replies_.empty()) continue;  // the printer stays silent
            char reply = replies_.front();
            replies_.pop_front();
            if (write(master_, &reply, 1) != 1) return;
        }
    }
}

std::string PrinterResponder::finish(bool& hung_up) {
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    hung_up = hung_up_;
    return received_;
}

}  // namespace quenda_test
