// AF_UNIX stream sockets for the control channel and the parallel front.
#pragma once

#include <sys/types.h>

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

// A listening socket and the socket file it made. Going away, it removes
// that file, but only while the file at its path is still the one it made:
// whatever someone else has put there since is left alone.
class LocalListener {
public:
    LocalListener() = default;
    ~LocalListener() { reset(); }
    LocalListener(LocalListener&& other) noexcept;
    LocalListener& operator=(LocalListener&& other) noexcept;
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    int get() const { return fd_.get(); }
    bool valid() const { return fd_.valid(); }
    const std::string& path() const { return path_; }
    // Stops listening and removes the socket file if it is still ours.
    void reset();

private:
    friend LocalListener listen_local(const std::string& path, std::string* error);
    UniqueFd fd_;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Listens at `path` (close-on-exec, non-blocking); the socket file has mode
// 0600 whatever the umask. A stale socket file left by a printer that is no
// longer running is replaced; a live one is not, nor a file that is no socket.
// The folder of `path` is held to the rules of the output folder, so that no
// one else can rename the socket away and put their own in its place: it is
// refused when it is a symbolic link, no directory, another user's (unless
// root's), or open for others (or another group) to write in without the
// sticky bit.
LocalListener listen_local(const std::string& path, std::string* error);

// Whether anyone accepts a connection at `path`: what tells a socket file
// whose printer still runs from one it left behind.
bool someone_listens(const std::string& path);

// Connects to `path` (close-on-exec, blocking). A socket served by another
// user (neither this one nor root) is refused, saying so.
UniqueFd connect_local(const std::string& path, std::string* error);

// Whether the process at the other end of the connected socket `fd` may
// steer or serve this one: the same user, or root. `why` says who it is
// when it may not.
bool peer_is_trusted(int fd, std::string* why);

// Writes all of `bytes`; false when the peer is gone.
bool send_all(int fd, const std::string& bytes);

}  // namespace quenda::vprinter
