#include "run_endpoints.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "connection.h"
#include "control_channel.h"
#include "event_loop.h"
#include "exclusive_mark.h"
#include "parallel_wire.h"
#include "retry_on_eintr.h"

namespace quenda::vprinter {
namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
// After the program has ended, this many chunks at most are still taken from
// each link: what it left behind, but not a flood from a process it left
// running, which would otherwise keep the front from ever finishing.
constexpr int kDrainChunks = 256;

std::uint32_t little_endian_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The program's serial port: the master side of its pseudo-terminal.
class TerminalEndpoint {
public:
    TerminalEndpoint(PrinterLink& printer, int master)
        : printer_(printer), line_(master, Connection::Kind::terminal, kUnbounded), open_(master >= 0) {}

    void watch(PollSet& set) { slot_ = open_ ? set.add(line_.fd(), line_.events()) : PollSet::kNone; }
    void serve(const PollSet& set) {
        const short found = set.found(slot_);
        if (found & (POLLIN | POLLHUP | POLLERR)) read_once();
        if (open_ && (found & POLLOUT)) line_.flush();
        follow_serial_flow();
    }
    // What the program left on the port once it has ended.
    void drain() {
        for (int chunk = 0; chunk < kDrainChunks && open_ && read_once() == Connection::Read::more; ++chunk) {
        }
    }

private:
    // One chunk per round, as for every peer of the loop.
    Connection::Read read_once() {
        const Connection::Read read = line_.read();
        // EIO: no one holds the slave any more. The front keeps its own
        // slave open, so this only happens when that is gone too.
        if (read == Connection::Read::gone) open_ = false;
        if (read != Connection::Read::more) return read;
        const std::string_view chunk = line_.chunk();
        printer_.receive(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
        line_.reply(printer_.take_serial_replies());
        return read;
    }

    // A full receive buffer holds the line as a printer's own flow control
    // does: the program's terminal stops sending at the XOFF and goes on at
    // the XON.
    void follow_serial_flow() {
        if (!open_ || printer_.holding_line() == xoff_sent_) return;
        xoff_sent_ = !xoff_sent_;
        line_.reply(std::string(1, xoff_sent_ ? kXoff : kXon));
    }

    PrinterLink& printer_;
    Connection line_;
    bool open_;
    bool xoff_sent_ = false;  // the serial line is held until an XON
    PollSet::Slot slot_ = PollSet::kNone;
};

// The libieee1284 stand-in of one program: status readings and writes.
class StandinClient : public ClientSession {
public:
    explicit StandinClient(PrinterLink& printer) : printer_(printer) {}
    bool receive(std::string_view chunk, Connection& client) override {
        input_ += chunk;
        return answer(client);
    }
    void hung_up(Connection& client) override { answer(client); }  // what came before the hang-up

private:
    bool answer(Connection& client) {
        std::size_t at = 0;
        bool ok = true;
        while (ok && at < input_.size()) {
            const char op = input_[at];
            if (op == QUENDA_VP_WIRE_STATUS) {
                ++at;
                ok = client.reply(std::string(1, static_cast<char>(printer_.parallel_status_lines())));
            } else if (op == QUENDA_VP_WIRE_WRITE) {
                if (input_.size() - at < 5) break;
                std::uint32_t count = little_endian_u32(input_, at + 1);
                if (count > QUENDA_VP_WIRE_MAX_PIECE) return false;  // no stand-in of ours sends that
                if (input_.size() - at - 5 < count) break;
                if (printer_.holding_line()) {
                    // BUSY: nothing taken; the stand-in tries again until its time-out.
                    at += 5 + count;
                    ok = client.reply(std::string(1, static_cast<char>(QUENDA_VP_WIRE_WRITE_BUSY)));
                    continue;
                }
                printer_.receive(reinterpret_cast<const std::uint8_t*>(input_.data() + at + 5), count);
                at += 5 + count;
                ok = client.reply(std::string(1, static_cast<char>(QUENDA_VP_WIRE_WRITE_DONE)));
            } else {
                return false;  // not the stand-in speaking
            }
        }
        input_.erase(0, at);
        return ok;
    }

    PrinterLink& printer_;
    std::string input_;
};

// The exclusive mark's watch: the program's opens and closes of its port.
class MarkEndpoint {
public:
    explicit MarkEndpoint(ExclusiveMarkWatch* watch) : watch_(watch) {}
    void watch(PollSet& set) { slot_ = watch_ ? set.add(watch_->fd(), POLLIN) : PollSet::kNone; }
    void serve(const PollSet& set) {
        if (set.found(slot_) & POLLIN) watch_->take_events();
    }

private:
    ExclusiveMarkWatch* watch_;
    PollSet::Slot slot_ = PollSet::kNone;
};

}  // namespace

int serve_until_exit(PrinterLink& printer, const RunDescriptors& descriptors, pid_t child) {
    Clients controls(descriptors.control_listener, control_sessions(printer));
    Clients standins(descriptors.parallel_listener,
                     [&printer] { return std::make_unique<StandinClient>(printer); });
    TerminalEndpoint terminal(printer, descriptors.pty_master);
    MarkEndpoint mark(descriptors.exclusive_mark);
    EventLoop loop;
    int wait_status = 0;
    bool ended = false;
    SignalEndpoint signals(descriptors.signal_fd, [&](const std::vector<int>& received) {
        for (int signal_number : received) {
            if (signal_number == SIGTERM || signal_number == SIGHUP) kill(child, signal_number);
        }
        // SIGCHLD may merge; ask the kernel instead of counting signals.
        const pid_t rc = retry_on_eintr([&] { return waitpid(child, &wait_status, WNOHANG); });
        if (rc == child || (rc < 0 && errno == ECHILD)) {
            ended = true;
            loop.stop();
        }
    });
    // The clients first: a request must be answered before anything else
    // that was queued after it could change the state it reads.
    loop.add(controls);
    loop.add(standins);
    loop.add(terminal);
    loop.add(mark);
    loop.add(signals);
    loop.run();  // false: nothing sensible left to wait on; the child is reaped below
    if (!ended) retry_on_eintr([&] { return waitpid(child, &wait_status, 0); });
    terminal.drain();
    standins.drain(kDrainChunks);
    return wait_status;
}

}  // namespace quenda::vprinter
