// The fronts' one event loop. Endpoints register on it (the program's
// pseudo-terminal, a link's socket, the control socket, the signals); each
// round it polls every descriptor they watch and serves them, in the order
// they were added, until one of them stops it. It never spins and never
// waits on a peer: what a peer sends is read a chunk a round, and what it is
// answered goes out as it has room (connection.h).
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "connection.h"
#include "local_socket.h"

namespace quenda::vprinter {

// The descriptors of one round and what poll found on them.
class PollSet {
public:
    using Slot = std::size_t;
    static constexpr Slot kNone = SIZE_MAX;

    Slot add(int fd, short events);
    // What poll found at `slot`: 0 for nothing, or for kNone.
    short found(Slot slot) const;
    // The round ends by `deadline` at the latest, found or not.
    void wake_by(std::chrono::steady_clock::time_point deadline);

private:
    friend class EventLoop;
    int timeout_ms() const;

    std::vector<pollfd> fds_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// What registers on the loop: anything that, every round, names the
// descriptors it wants watched (none is fine: it is still served), then is
// handed what poll found on them.
template <typename E>
concept Endpoint = requires(E& endpoint, PollSet& set, const PollSet& found) {
    endpoint.watch(set);
    endpoint.serve(found);
};

class EventLoop {
public:
    // Served after those added before it; the endpoint outlives the loop's run.
    template <Endpoint E>
    void add(E& endpoint) {
        endpoints_.push_back({&endpoint, [](void* e, PollSet& set) { static_cast<E*>(e)->watch(set); },
                              [](void* e, const PollSet& set) { static_cast<E*>(e)->serve(set); }});
    }
    // Rounds until an endpoint calls stop(); false when poll itself failed.
    bool run();
    // Ends the round after the endpoint that calls it, and the loop with it.
    void stop() { stopped_ = true; }

private:
    // Held without virtual calls: every round calls each endpoint, and a
    // round must not need a descriptor of its own (a front out of them still
    // polls), which the sanitizers' check of a virtual call may take.
    struct Registered {
        void* endpoint;
        void (*watch)(void*, PollSet&);
        void (*serve)(void*, const PollSet&);
    };
    std::vector<Registered> endpoints_;
    bool stopped_ = false;
};

// The signalfd: hands over the signals that came, each round it is readable.
class SignalEndpoint {
public:
    SignalEndpoint(int signal_fd, std::function<void(const std::vector<int>& signals)> take)
        : fd_(signal_fd), take_(std::move(take)) {}
    void watch(PollSet& set) { slot_ = set.add(fd_, POLLIN); }
    void serve(const PollSet& set);

private:
    int fd_;
    std::function<void(const std::vector<int>&)> take_;
    PollSet::Slot slot_ = PollSet::kNone;
};

// A listening socket's waiting connections, from this user or root only
// (SO_PEERCRED); anyone else is hung up on. Out of descriptors, it stops
// watching the listener for a moment rather than spin on it.
class Acceptor {
public:
    explicit Acceptor(int listener) : listener_(listener) {}
    // Watches the listener this round (unless paused).
    void watch(PollSet& set);
    // Accepts (non-blocking, close-on-exec) and hands each connection to
    // `take` while it asks for more.
    void accept(const PollSet& set, const std::function<bool(UniqueFd)>& take);

private:
    int listener_;
    PollSet::Slot slot_ = PollSet::kNone;
    std::chrono::steady_clock::time_point accepting_again_{};
};

// What a client of a listener is answered by: one made for each connection.
class ClientSession {
public:
    virtual ~ClientSession() = default;
    // Takes a chunk the client sent and answers on `client`; false drops it.
    virtual bool receive(std::string_view chunk, Connection& client) = 0;
    // The client hung up after what it sent before.
    virtual void hung_up(Connection& client) { (void)client; }
};

// A listening socket and the clients it accepted, each with its session,
// every one read and answered alike: a chunk a round, and dropped once it
// leaves more than kMaxUnsentReplies unread.
class Clients {
public:
    using MakeSession = std::function<std::unique_ptr<ClientSession>()>;
    // `listener` -1: none, and no clients.
    Clients(int listener, MakeSession make);
    ~Clients();
    void watch(PollSet& set);
    void serve(const PollSet& set);
    // Once the loop has ended: takes what each client still sent, at most
    // `chunks` reads of each, then hangs up on them all.
    void drain(int chunks);

private:
    struct Client;
    Connection::Read serve_client(Client& client);

    int listener_;
    Acceptor acceptor_;
    MakeSession make_;
    std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace quenda::vprinter
