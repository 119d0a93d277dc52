/*
 * Runs poll rounds in which each endpoint first adds its descriptors to a fresh PollSet, then
 * looks up what poll found by the slot it was given. Slots hold for one round only, so watch has
 * to come before serve each time. Signals are collected and handed over as one list, while Clients
 * pairs an Acceptor with the connections it let in and serves those before taking new ones. A
 * paused Acceptor sets a deadline that bounds the poll.
 */
#include "event_loop.h"

#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "retry_on_eintr.h"

namespace quenda::vprinter {
namespace {

// How long accepting pauses when the front is out of descriptors (or
// memory): the listener stays readable meanwhile, and polling it would spin.
constexpr std::chrono::milliseconds kAcceptPause{100};

bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

PollSet::Slot PollSet::add(int fd, short events) {
    fds_.push_back({fd, events, 0});
    return fds_.size() - 1;
}

// kNone is SIZE_MAX, beyond any index, so whoever watched nothing this round gets 0.
short PollSet::found(Slot slot) const { return slot < fds_.size() ? fds_[slot].revents : 0; }

void PollSet::wake_by(std::chrono::steady_clock::time_point deadline) {
    if (!deadline_ || deadline < *deadline_) deadline_ = deadline;
}

int PollSet::timeout_ms() const {
    if (!deadline_) return -1;
    // Rounded up and held to at least 1: with 0.4 ms left this gives 1, where rounding down would
    // give 0 and spin until the deadline. A deadline already past also gives 1, since a negative
    // timeout makes poll wait without end.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
}

bool EventLoop::run() {
    while (!stopped_) {
        PollSet set;
        for (const Registered& e : endpoints_) e.watch(e.endpoint, set);
        const int timeout = set.timeout_ms();
        if (retry_on_eintr([&] { return poll(set.fds_.data(), set.fds_.size(), timeout); }) < 0) return false;
        for (const Registered& e : endpoints_) {
            e.serve(e.endpoint, set);
            if (stopped_) break;
        }
    }
    return true;
}

void SignalEndpoint::serve(const PollSet& set) {
    if ((set.found(slot_) & POLLIN) == 0) return;
    std::vector<int> signals;
    signalfd_siginfo info{};
    // Ends at the first read that brings no full record. This needs a non-blocking descriptor: a
    // blocking one would hold up the loop once the signals are used up.
    while (retry_on_eintr([&] { return read(fd_, &info, sizeof info); }) == static_cast<ssize_t>(sizeof info))
        signals.push_back(static_cast<int>(info.ssi_signo));
    take_(signals);
}

void Acceptor::watch(PollSet& set) {
    if (accepting_again_ > std::chrono::steady_clock::now()) {
        // Last round's slot may now belong to another descriptor, so it is reset and accept()
        // finds nothing during the pause.
        slot_ = PollSet::kNone;
        set.wake_by(accepting_again_);
        return;
    }
    slot_ = set.add(listener_, POLLIN);
}

void Acceptor::accept(const PollSet& set, const std::function<bool(UniqueFd)>& take) {
    if ((set.found(slot_) & POLLIN) == 0) return;
    for (;;) {
        UniqueFd fd(retry_on_eintr(
            [&] { return accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }));
        if (!fd.valid()) {
            if (errno == ECONNABORTED) continue;
            if (out_of_resources(errno)) accepting_again_ = std::chrono::steady_clock::now() + kAcceptPause;
            return;
        }
        // Only this user, or root, steers the printer or prints on it.
        if (!peer_is_trusted(fd.get(), nullptr)) continue;
        if (!take(std::move(fd))) return;
    }
}

struct Clients::Client {
    explicit Client(UniqueFd socket)
        : fd(std::move(socket)), connection(fd.get(), Connection::Kind::socket, kMaxUnsentReplies) {}
    UniqueFd fd;
    Connection connection;
    std::unique_ptr<ClientSession> session;
    PollSet::Slot slot = PollSet::kNone;
};

Clients::Clients(int listener, MakeSession make)
    : listener_(listener), acceptor_(listener), make_(std::move(make)) {}

Clients::~Clients() = default;

void Clients::watch(PollSet& set) {
    if (listener_ < 0) return;
    acceptor_.watch(set);
    for (auto& client : clients_) client->slot = set.add(client->fd.get(), client->connection.events());
}

void Clients::serve(const PollSet& set) {
    // Backwards, so that erasing a client shifts only those already visited. New connections are
    // accepted after this pass, as they have no slot until the next watch.
    for (std::size_t i = clients_.size(); i-- > 0;) {
        Client& client = *clients_[i];
        const short found = set.found(client.slot);
        if (found == 0) continue;
        bool keep = (found & POLLOUT) == 0 || client.connection.flush();
        if (keep && (found & (POLLIN | POLLHUP | POLLERR)))
            keep = serve_client(client) != Connection::Read::gone;
        if (!keep) clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (listener_ < 0) return;
    acceptor_.accept(set, [this](UniqueFd fd) {
        auto client = std::make_unique<Client>(std::move(fd));
        client->session = make_();
        clients_.push_back(std::move(client));
        return true;
    });
}

// One chunk per round: poll tells again when more is waiting, and a client
// that floods its socket cannot starve the other peers or the signals.
Connection::Read Clients::serve_client(Client& client) {
    const Connection::Read read = client.connection.read();
    if (read == Connection::Read::gone) {
        client.session->hung_up(client.connection);
        return read;
    }
    const std::string_view chunk = client.connection.chunk();
    // A client dropped by its session gets no hung_up call; that is for a read that found the peer
    // gone.
    if (!chunk.empty() && !client.session->receive(chunk, client.connection)) return Connection::Read::gone;
    return read;
}

void Clients::drain(int chunks) {
    for (auto& client : clients_) {
        // Stops early once a client is drained or gone. Replies still queued after this are
        // discarded with the clients.
        for (int chunk = 0; chunk < chunks && serve_client(*client) == Connection::Read::more; ++chunk) {
        }
    }
    clients_.clear();
}

}  // namespace quenda::vprinter
