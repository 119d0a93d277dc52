#include "socket_front.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "control_channel.h"
#include "local_socket.h"

namespace quenda::vprinter {
namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr char kXoff = 0x13;
constexpr char kXon = 0x11;

// What one receive from a peer gave: some bytes, nothing yet (count 0), or
// the peer's end (hung up or failed).
struct Chunk {
    std::size_t count;
    bool peer_gone;
};

Chunk receive_chunk(int fd, char* buffer, std::size_t size) {
    ssize_t n;
    do {
        n = recv(fd, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {0, false};
    if (n <= 0) return {0, true};
    return {static_cast<std::size_t>(n), false};
}

// Appends to a capture file; a capture that cannot be written is given up
// rather than holding up the line.
void capture(int& fd, const char* data, std::size_t count) {
    while (fd >= 0 && count > 0) {
        ssize_t n = write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fd = -1;
            return;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

}  // namespace

struct SocketFront::Peer {
    UniqueFd fd;
    std::unique_ptr<ControlSession> control;  // control clients only
};

// The printer as the control channel sees it, with the flow assignments the
// front answers itself.
class SocketFront::FlowLink : public PrinterLink {
public:
    explicit FlowLink(PrinterLink& printer) : printer_(printer) {}

    void receive(const std::uint8_t* data, std::size_t count) override { printer_.receive(data, count); }
    std::string take_serial_replies() override {
        std::string out = std::move(flow_);
        flow_.clear();
        out += printer_.take_serial_replies();
        // A full receive buffer holds the line by itself, as on the pty.
        if (printer_.holding_line() != line_held_) {
            line_held_ = !line_held_;
            out += line_held_ ? kXoff : kXon;
        }
        return out;
    }
    bool holding_line() const override { return printer_.holding_line(); }
    std::uint8_t parallel_status_lines() override { return printer_.parallel_status_lines(); }
    bool apply(std::string_view assignment, std::string* error) override {
        const std::string_view prefix = "flow=";
        if (assignment.substr(0, prefix.size()) != prefix) return printer_.apply(assignment, error);
        const std::string_view value = assignment.substr(prefix.size());
        if (value != "xoff" && value != "xon") {
            if (error) *error = "flow is xoff or xon";
            return false;
        }
        flow_ += value == "xoff" ? kXoff : kXon;
        return true;
    }

private:
    PrinterLink& printer_;
    std::string flow_;
    bool line_held_ = false;
};

SocketFront::SocketFront(PrinterLink& printer, SocketFrontEndpoints endpoints)
    : link_(std::make_unique<FlowLink>(printer)), endpoints_(endpoints) {}

SocketFront::~SocketFront() = default;

int SocketFront::serve(bool until_hangup) {
    for (;;) {
        if (until_hangup && ever_connected_ && !serial_ && !parallel_) return 0;
        std::vector<pollfd> fds;
        auto add = [&fds](int fd, short events) {
            fds.push_back({fd, events, 0});
            return fds.size() - 1;
        };
        const std::size_t none = SIZE_MAX;
        const std::size_t signals = add(endpoints_.signal_fd, POLLIN);
        // A link with a peer leaves the next one waiting in the backlog.
        const std::size_t serial_listener = serial_ ? none : add(endpoints_.serial_listener, POLLIN);
        const std::size_t parallel_listener = parallel_ ? none : add(endpoints_.parallel_listener, POLLIN);
        const std::size_t control_listener =
            endpoints_.control_listener >= 0 ? add(endpoints_.control_listener, POLLIN) : none;
        const std::size_t serial =
            serial_
                ? add(serial_->fd.get(), static_cast<short>(POLLIN | (serial_output_.empty() ? 0 : POLLOUT)))
                : none;
        const std::size_t parallel = parallel_ ? add(parallel_->fd.get(), POLLIN) : none;
        const std::size_t first_control = fds.size();
        for (const auto& c : controls_) add(c->fd.get(), POLLIN);

        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        auto ready = [&fds](std::size_t at) { return at != SIZE_MAX && fds[at].revents != 0; };

        if (ready(signals)) {
            signalfd_siginfo info{};
            while (read(endpoints_.signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                if (info.ssi_signo != SIGCHLD) return static_cast<int>(info.ssi_signo);
            }
        }
        // The links before the control clients: a state change asked for
        // after some bytes were sent applies after those bytes.
        if (ready(serial) && (fds[serial].revents & ~POLLOUT) != 0 && !serve_link(*serial_)) serial_.reset();
        if (ready(parallel) && !serve_link(*parallel_)) parallel_.reset();
        for (std::size_t i = controls_.size(); i-- > 0;) {
            if (ready(first_control + i) && !serve_control(*controls_[i]))
                controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (ready(serial_listener)) accept_link(endpoints_.serial_listener, serial_, true);
        if (ready(parallel_listener)) accept_link(endpoints_.parallel_listener, parallel_, false);
        if (ready(control_listener)) accept_control();
        flush_serial();
    }
}

void SocketFront::accept_link(int listener, std::unique_ptr<Peer>& slot, bool serial) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Only this user, or root, prints on the printer or steers it.
    if (!peer_is_trusted(fd, nullptr)) {
        ::close(fd);
        return;
    }
    slot = std::make_unique<Peer>();
    slot->fd.reset(fd);
    ever_connected_ = true;
    // What was owed to a serial peer that hung up is not the new one's.
    if (serial) serial_output_.clear();
}

void SocketFront::accept_control() {
    for (;;) {
        int fd = accept4(endpoints_.control_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        if (!peer_is_trusted(fd, nullptr)) {
            ::close(fd);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->fd.reset(fd);
        peer->control = std::make_unique<ControlSession>(*link_);
        controls_.push_back(std::move(peer));
    }
}

// One chunk per round, so neither link nor the signals can be starved.
bool SocketFront::serve_link(Peer& peer) {
    char buffer[kReadChunk];
    const Chunk chunk = receive_chunk(peer.fd.get(), buffer, sizeof buffer);
    if (chunk.peer_gone) return false;
    if (chunk.count == 0) return true;
    const std::size_t count = chunk.count;
    capture(&peer == serial_.get() ? endpoints_.serial_capture : endpoints_.parallel_capture, buffer, count);
    link_->receive(reinterpret_cast<const std::uint8_t*>(buffer), count);
    return true;
}

bool SocketFront::serve_control(Peer& peer) {
    char buffer[kReadChunk];
    const Chunk chunk = receive_chunk(peer.fd.get(), buffer, sizeof buffer);
    if (chunk.peer_gone) return false;
    if (chunk.count == 0) return true;
    const std::string replies = peer.control->receive(buffer, chunk.count);
    // The flow byte a `set flow=...` asked for is on its way before the
    // client hears "ok".
    flush_serial();
    return replies.empty() || send_all(peer.fd.get(), replies);
}

// Replies to status requests and flow bytes, in the order they were owed.
// Without a serial peer they wait; a new peer starts with none owed.
void SocketFront::flush_serial() {
    serial_output_ += link_->take_serial_replies();
    if (!serial_) return;
    while (!serial_output_.empty()) {
        ssize_t n = send(serial_->fd.get(), serial_output_.data(), serial_output_.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // POLLOUT resumes it
        if (n <= 0) {
            serial_output_.clear();
            return;
        }
        serial_output_.erase(0, static_cast<std::size_t>(n));
    }
}

}  // namespace quenda::vprinter
