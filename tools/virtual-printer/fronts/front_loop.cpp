#include "front_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "control_channel.h"
#include "exclusive_mark.h"
#include "local_socket.h"
#include "parallel_wire.h"

namespace quenda::vprinter {

struct FrontLoop::Client {
    int fd = -1;
    bool parallel = false;
    std::string input;
    std::string output;  // replies the peer has not taken yet
    std::unique_ptr<ControlSession> control;
    ~Client() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;
// After the program has ended, this many chunks at most are still taken from
// each link: what it left behind, but not a flood from a process it left
// running, which would otherwise keep the front from ever finishing.
constexpr int kDrainChunks = 256;

std::uint32_t little_endian_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Replies wait here for a peer that is slow to read them; one that lets this
// much pile up does not read them at all and is dropped, so that it never
// holds up the loop or grows the front without bound.
constexpr std::size_t kMaxUnsentReplies = 64 * 1024;
// How long accepting pauses when the front is out of descriptors (or
// memory): the listener stays readable meanwhile, and polling it would spin.
constexpr std::chrono::milliseconds kAcceptPause{100};

bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

int exit_status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return 1;
}

FrontLoop::FrontLoop(PrinterLink& printer, FrontEndpoints endpoints)
    : printer_(printer), endpoints_(endpoints) {
    pty_open_ = endpoints_.pty_master >= 0;
}

FrontLoop::~FrontLoop() = default;

int FrontLoop::serve_until_exit(pid_t child) {
    int wait_status = 0;
    bool ended = false;
    while (!ended) {
        std::vector<pollfd> fds;
        auto add = [&fds](int fd, short events) {
            fds.push_back({fd, events, 0});
            return fds.size() - 1;
        };
        const std::size_t signals = add(endpoints_.signal_fd, POLLIN);
        const std::size_t pty =
            pty_open_
                ? add(endpoints_.pty_master, static_cast<short>(POLLIN | (pty_output_.empty() ? 0 : POLLOUT)))
                : fds.size();
        const std::size_t mark =
            endpoints_.exclusive_mark ? add(endpoints_.exclusive_mark->fd(), POLLIN) : fds.size();
        int timeout_ms = -1;
        const bool accepting = accepting_again_ <= std::chrono::steady_clock::now();
        if (!accepting) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(accepting_again_ -
                                                                     std::chrono::steady_clock::now());
            timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
        }
        const std::size_t control = accepting && endpoints_.control_listener >= 0
                                        ? add(endpoints_.control_listener, POLLIN)
                                        : fds.size();
        const std::size_t parallel = accepting && endpoints_.parallel_listener >= 0
                                         ? add(endpoints_.parallel_listener, POLLIN)
                                         : fds.size();
        const std::size_t first_client = fds.size();
        for (const auto& client : clients_)
            add(client->fd, static_cast<short>(POLLIN | (client->output.empty() ? 0 : POLLOUT)));

        if (poll(fds.data(), fds.size(), timeout_ms) < 0) {
            if (errno == EINTR) continue;
            break;  // nothing sensible left to wait on; reap below
        }

        // Clients first: a request must be answered before anything else
        // that was queued after it could change the state it reads.
        for (std::size_t i = clients_.size(); i-- > 0;) {
            const short revents = fds[first_client + i].revents;
            if (revents == 0) continue;
            Client& client = *clients_[i];
            bool keep = (revents & POLLOUT) == 0 || flush_replies(client);
            if (keep && (revents & (POLLIN | POLLHUP | POLLERR))) keep = serve_client(client) != Served::gone;
            if (!keep) clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (pty < fds.size() && pty_open_) {
            if (fds[pty].revents & (POLLIN | POLLHUP | POLLERR)) serve_pty_input();
            if (pty_open_ && (fds[pty].revents & POLLOUT)) flush_pty_output();
        }
        if (mark < fds.size() && (fds[mark].revents & POLLIN)) endpoints_.exclusive_mark->take_events();
        if (control < fds.size() && (fds[control].revents & POLLIN))
            accept_clients(endpoints_.control_listener, false);
        if (parallel < fds.size() && (fds[parallel].revents & POLLIN))
            accept_clients(endpoints_.parallel_listener, true);

        follow_serial_flow();

        if (fds[signals].revents & POLLIN) {
            signalfd_siginfo info{};
            while (read(endpoints_.signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGHUP)
                    kill(child, static_cast<int>(info.ssi_signo));
            }
            // SIGCHLD may merge; ask the kernel instead of counting signals.
            pid_t rc;
            do {
                rc = waitpid(child, &wait_status, WNOHANG);
            } while (rc < 0 && errno == EINTR);
            if (rc == child || (rc < 0 && errno == ECHILD)) ended = true;
        }
    }
    if (!ended) {
        while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
        }
    }
    drain_after_exit();
    return wait_status;
}

// One chunk per round of the loop: poll tells again when more is waiting, and
// a program that floods the port cannot starve the other links or the signals.
FrontLoop::Served FrontLoop::serve_pty_input() {
    unsigned char buffer[kReadChunk];
    ssize_t n;
    do {
        n = read(endpoints_.pty_master, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Served::drained;
    if (n <= 0) {
        // EIO: no one holds the slave any more. The front keeps its own
        // slave open, so this only happens when that is gone too.
        pty_open_ = false;
        return Served::gone;
    }
    printer_.receive(buffer, static_cast<std::size_t>(n));
    pty_output_ += printer_.take_serial_replies();
    flush_pty_output();
    // A pseudo-terminal hands out less than a chunk per read even when more
    // is waiting: only EAGAIN says it is empty.
    return Served::more;
}

// A full receive buffer holds the line as a printer's own flow control does:
// the program's terminal stops sending at the XOFF and goes on at the XON.
void FrontLoop::follow_serial_flow() {
    if (!pty_open_ || printer_.holding_line() == xoff_sent_) return;
    xoff_sent_ = !xoff_sent_;
    pty_output_ += static_cast<char>(xoff_sent_ ? kXoff : kXon);
    flush_pty_output();
}

void FrontLoop::flush_pty_output() {
    while (!pty_output_.empty()) {
        ssize_t n = write(endpoints_.pty_master, pty_output_.data(), pty_output_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // POLLOUT resumes it
        if (n <= 0) {
            pty_output_.clear();
            return;
        }
        pty_output_.erase(0, static_cast<std::size_t>(n));
    }
}

void FrontLoop::accept_clients(int listener, bool parallel) {
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (out_of_resources(errno)) accepting_again_ = std::chrono::steady_clock::now() + kAcceptPause;
            return;
        }
        // Only this user, or root, steers the printer or prints on it.
        if (!peer_is_trusted(fd, nullptr)) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->parallel = parallel;
        if (!parallel) client->control = std::make_unique<ControlSession>(printer_);
        clients_.push_back(std::move(client));
    }
}

// One chunk per round, as for the pseudo-terminal.
FrontLoop::Served FrontLoop::serve_client(Client& client) {
    char buffer[kReadChunk];
    ssize_t n;
    do {
        n = recv(client.fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Served::drained;
    if (n <= 0) {
        if (client.parallel) answer_parallel(client);  // what came before the hang-up
        return Served::gone;
    }
    if (client.parallel) {
        client.input.append(buffer, static_cast<std::size_t>(n));
        if (!answer_parallel(client)) return Served::gone;
    } else {
        if (!queue_reply(client, client.control->receive(buffer, static_cast<std::size_t>(n))))
            return Served::gone;
    }
    return static_cast<std::size_t>(n) < sizeof buffer ? Served::drained : Served::more;
}

// Sends what the peer has room for now, never waiting for it; false when
// the peer is gone or lets too much pile up.
bool FrontLoop::flush_replies(Client& client) {
    while (!client.output.empty()) {
        ssize_t n = send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // POLLOUT resumes it
        if (n <= 0) return false;
        client.output.erase(0, static_cast<std::size_t>(n));
    }
    return client.output.size() <= kMaxUnsentReplies;
}

bool FrontLoop::queue_reply(Client& client, const std::string& bytes) {
    client.output += bytes;
    return flush_replies(client);
}

bool FrontLoop::answer_parallel(Client& client) {
    std::size_t at = 0;
    bool ok = true;
    while (ok && at < client.input.size()) {
        const char op = client.input[at];
        if (op == QUENDA_VP_WIRE_STATUS) {
            ++at;
            ok = queue_reply(client, std::string(1, static_cast<char>(printer_.parallel_status_lines())));
        } else if (op == QUENDA_VP_WIRE_WRITE) {
            if (client.input.size() - at < 5) break;
            std::uint32_t count = little_endian_u32(client.input, at + 1);
            if (count > QUENDA_VP_WIRE_MAX_PIECE) return false;  // no stand-in of ours sends that
            if (client.input.size() - at - 5 < count) break;
            if (printer_.holding_line()) {
                // BUSY: nothing taken; the stand-in tries again until its time-out.
                at += 5 + count;
                ok = queue_reply(client, std::string(1, static_cast<char>(QUENDA_VP_WIRE_WRITE_BUSY)));
                continue;
            }
            printer_.receive(reinterpret_cast<const std::uint8_t*>(client.input.data() + at + 5), count);
            at += 5 + count;
            ok = queue_reply(client, std::string(1, static_cast<char>(QUENDA_VP_WIRE_WRITE_DONE)));
        } else {
            return false;  // not the stand-in speaking
        }
    }
    client.input.erase(0, at);
    return ok;
}

void FrontLoop::drain_after_exit() {
    for (int chunk = 0; chunk < kDrainChunks && pty_open_ && serve_pty_input() == Served::more; ++chunk) {
    }
    for (auto& client : clients_) {
        if (!client->parallel) continue;
        for (int chunk = 0; chunk < kDrainChunks && serve_client(*client) == Served::more; ++chunk) {
        }
    }
    clients_.clear();
}

}  // namespace quenda::vprinter
