#include "socket_front.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection.h"
#include "control_channel.h"
#include "event_loop.h"
#include "retry_on_eintr.h"

namespace quenda::vprinter {
namespace {

constexpr char kXoff = 0x13;
constexpr char kXon = 0x11;

// Appends to a capture file; a capture that cannot be written is given up
// rather than holding up the line.
void capture(int& fd, std::string_view bytes) {
    while (fd >= 0 && !bytes.empty()) {
        const ssize_t n = retry_on_eintr([&] { return write(fd, bytes.data(), bytes.size()); });
        if (n <= 0) {
            fd = -1;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The end of each round, after every peer has been served.
class RoundEnd {
public:
    explicit RoundEnd(std::function<void()> act) : act_(std::move(act)) {}
    void watch(PollSet&) {}
    void serve(const PollSet&) { act_(); }

private:
    std::function<void()> act_;
};

}  // namespace

// The printer as the control channel sees it, with the flow assignments the
// front answers itself: "flow=xoff" and "flow=xon" send that byte on the
// serial line at once, as a printer whose buffer fills and empties would.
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

// One link's socket: a peer at a time, the next one waiting in the backlog
// until it hangs up. What it is owed waits for it; a new peer starts with
// none owed.
class SocketFront::LinkSocket {
public:
    LinkSocket(int listener, int& capture, PrinterLink& printer)
        : acceptor_(listener), capture_(capture), printer_(printer) {}

    bool connected() const { return peer_.has_value(); }
    bool ever_connected() const { return ever_connected_; }
    // Sends `bytes` to the peer, or forgets them when there is none.
    void owe(std::string_view bytes) {
        if (peer_ && !bytes.empty()) peer_->line.reply(bytes);
    }

    void watch(PollSet& set) {
        if (peer_) {
            slot_ = set.add(peer_->fd.get(), peer_->line.events());
        } else {
            slot_ = PollSet::kNone;
            acceptor_.watch(set);
        }
    }
    void serve(const PollSet& set) {
        if (peer_) {
            const short found = set.found(slot_);
            if (found & POLLOUT) peer_->line.flush();
            if ((found & (POLLIN | POLLHUP | POLLERR)) && !read_once()) peer_.reset();
            return;
        }
        acceptor_.accept(set, [this](UniqueFd fd) {
            peer_.emplace(std::move(fd));
            ever_connected_ = true;
            return false;  // one peer at a time
        });
    }

private:
    struct Peer {
        explicit Peer(UniqueFd socket)
            : fd(std::move(socket)), line(fd.get(), Connection::Kind::socket, kUnbounded) {}
        UniqueFd fd;
        Connection line;
    };

    // One chunk per round, so neither link nor the signals can be starved;
    // false once the peer has hung up.
    bool read_once() {
        const Connection::Read read = peer_->line.read();
        if (read == Connection::Read::gone) return false;
        const std::string_view chunk = peer_->line.chunk();
        capture(capture_, chunk);
        if (!chunk.empty())
            printer_.receive(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
        return true;
    }

    Acceptor acceptor_;
    int& capture_;
    PrinterLink& printer_;
    std::optional<Peer> peer_;
    bool ever_connected_ = false;
    PollSet::Slot slot_ = PollSet::kNone;
};

SocketFront::SocketFront(PrinterLink& printer, SocketFrontEndpoints endpoints)
    : link_(std::make_unique<FlowLink>(printer)), endpoints_(endpoints) {}

SocketFront::~SocketFront() = default;

int SocketFront::serve(bool until_hangup) {
    EventLoop loop;
    int ended_by = 0;
    SignalEndpoint signals(endpoints_.signal_fd, [&](const std::vector<int>& received) {
        for (int signal_number : received) {
            if (signal_number == SIGCHLD) continue;
            ended_by = signal_number;
            loop.stop();
            return;
        }
    });
    LinkSocket serial(endpoints_.serial_listener, endpoints_.serial_capture, *link_);
    LinkSocket parallel(endpoints_.parallel_listener, endpoints_.parallel_capture, *link_);
    // Replies to status requests and flow bytes, in the order they were owed.
    auto flush_serial = [&] { serial.owe(link_->take_serial_replies()); };
    // The flow byte a `set flow=...` asked for is on its way before the
    // client hears "ok".
    Clients controls(endpoints_.control_listener, control_sessions(*link_, flush_serial));
    RoundEnd round_end([&] {
        flush_serial();
        if (until_hangup && (serial.ever_connected() || parallel.ever_connected()) && !serial.connected() &&
            !parallel.connected())
            loop.stop();
    });
    // The signals first, then the links before the control clients: a state
    // change asked for after some bytes were sent applies after those bytes.
    loop.add(signals);
    loop.add(serial);
    loop.add(parallel);
    loop.add(controls);
    loop.add(round_end);
    loop.run();
    return ended_by;
}

}  // namespace quenda::vprinter
