/*
 * Carries printer state changes as text lines, for both ends of a local socket. On the printer's
 * side the event loop hands each chunk to a ControlClient, whose ControlSession gathers the bytes
 * into lines, applies each request to the PrinterLink and returns the replies for the Connection
 * to send. On the other side send_assignments writes one request at a time and waits for its
 * reply, so that a refusal can be matched to its assignment.
 */
#include "control_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "local_socket.h"
#include "retry_on_eintr.h"

namespace quenda::vprinter {
namespace {

// Longer lines are no assignment of ours; refuse instead of buffering.
constexpr std::size_t kMaxLine = 1024;

std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(begin, end - begin);
}

// Reads one reply line; empty when the printer hung up first.
std::string read_line(int fd) {
    std::string line;
    char c;
    for (;;) {
        // Reads byte by byte so that nothing of a following reply is taken along. A receive
        // timeout ends here too, as recv then fails, and a blank reply line looks the same as a
        // hang-up to the caller.
        if (retry_on_eintr([&] { return recv(fd, &c, 1, 0); }) <= 0) return {};
        if (c == '\n') return line;
        line.push_back(c);
    }
}

class ControlClient : public ClientSession {
public:
    ControlClient(PrinterLink& printer, const std::function<void()>& before_answer)
        : session_(printer), before_answer_(before_answer) {}
    bool receive(std::string_view chunk, Connection& client) override {
        const std::string answers = session_.receive(chunk.data(), chunk.size());
        // Runs once the whole chunk has been applied, even when it completed no line and there is
        // nothing to answer.
        if (before_answer_) before_answer_();
        return client.reply(answers);
    }

private:
    ControlSession session_;
    std::function<void()> before_answer_;
};

}  // namespace

Clients::MakeSession control_sessions(PrinterLink& printer, std::function<void()> before_answer) {
    return [&printer, before_answer = std::move(before_answer)]() -> std::unique_ptr<ClientSession> {
        return std::make_unique<ControlClient>(printer, before_answer);
    };
}

std::string ControlSession::receive(const char* data, std::size_t count) {
    std::string replies;
    for (std::size_t i = 0; i < count; ++i) {
        if (data[i] != '\n') {
            // Keeps at most kMaxLine + 1 = 1025 bytes: the extra one is how answer() tells an
            // overlong line. The rest is dropped up to the newline, so the line still gets exactly
            // one reply.
            if (pending_.size() <= kMaxLine) pending_.push_back(data[i]);
            continue;
        }
        replies += answer(pending_);
        pending_.clear();
    }
    return replies;
}

std::string ControlSession::answer(const std::string& raw) {
    if (raw.size() > kMaxLine) return "error: line too long\n";
    std::string line = trimmed(raw);
    if (line.rfind("set ", 0) != 0) return "error: unknown request (expected: set KEY=VALUE)\n";
    std::string assignment = trimmed(line.substr(4));
    std::string why;
    if (!printer_.apply(assignment, &why)) return "error: " + (why.empty() ? "refused" : why) + "\n";
    return "ok\n";
}

bool send_assignments(const std::string& path, const std::vector<std::string>& assignments,
                      std::string* report, int answer_seconds) {
    std::string why;
    UniqueFd fd = connect_local(path, &why);
    if (!fd.valid()) {
        if (report) *report = why + "\n";
        return false;
    }
    const timeval limit{answer_seconds, 0};
    if (answer_seconds > 0) setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    bool all_accepted = true;
    for (const auto& assignment : assignments) {
        // A newline inside would make two requests with two replies, and later replies would be
        // read for the wrong assignment.
        if (assignment.find('\n') != std::string::npos || !send_all(fd.get(), "set " + assignment + "\n")) {
            if (report) *report += assignment + ": cannot be sent\n";
            return false;
        }
        std::string reply = read_line(fd.get());
        if (reply == "ok") continue;
        all_accepted = false;
        if (report) *report += assignment + ": " + (reply.empty() ? "the printer hung up" : reply) + "\n";
        if (reply.empty()) return false;
    }
    return all_accepted;
}

}  // namespace quenda::vprinter
