// One peer of the event loop: the program's pseudo-terminal, a link's
// socket, a control client or the stand-in. What it sends is read a chunk at
// a time; what it is answered waits in a queue and goes out as the peer has
// room, never waiting for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenda::vprinter {

// How much of its answers a client may leave unread. Replies wait for a
// peer that is slow to read them; a client that lets this much pile up does
// not read them at all and is dropped, so that it never holds up the loop
// or grows the front without bound. A line (the program's terminal, an
// emulator's serial port) is never dropped: it owes at most one byte for
// each status request, and its program reads them when it reads its port.
inline constexpr std::size_t kMaxUnsentReplies = 64 * 1024;
inline constexpr std::size_t kUnbounded = SIZE_MAX;

class Connection {
public:
    enum class Kind { terminal, socket };
    // What one read found: the peer is gone, nothing more is waiting, or a
    // chunk came and more may wait.
    enum class Read { gone, drained, more };

    // `fd` stays its owner's; `bound` is how much may wait unsent.
    Connection(int fd, Kind kind, std::size_t bound) : fd_(fd), kind_(kind), bound_(bound) {}

    int fd() const { return fd_; }
    // POLLIN, with POLLOUT while replies wait.
    short events() const;

    // One read of at most a chunk; what came is in chunk() until the next.
    Read read();
    std::string_view chunk() const { return {buffer_, size_}; }

    // Queues `bytes` and sends what the peer has room for now. False when
    // the peer is gone or has let more than the bound pile up.
    bool reply(std::string_view bytes);
    // Sends what waits (at POLLOUT); false as for reply(). A peer that fails
    // a write is owed nothing more.
    bool flush();

private:
    static constexpr std::size_t kReadChunk = 4096;

    int fd_;
    Kind kind_;
    std::size_t bound_;
    std::string output_;
    char buffer_[kReadChunk];
    std::size_t size_ = 0;
};

}  // namespace quenda::vprinter
