// AF_UNIX stream sockets for the control channel and the parallel front.
#pragma once

#include <string>

namespace quenda::vprinter {

// A descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Listens at `path` (close-on-exec, non-blocking). A stale socket file left
// by a printer that is no longer running is replaced; a live one is not, nor
// a file that is no socket.
UniqueFd listen_local(const std::string& path, std::string* error);

// Connects to `path` (close-on-exec, blocking).
UniqueFd connect_local(const std::string& path, std::string* error);

// Writes all of `bytes`; false when the peer is gone.
bool send_all(int fd, const std::string& bytes);

}  // namespace quenda::vprinter
