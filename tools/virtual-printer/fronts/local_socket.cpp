#include "local_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quenda::vprinter {
namespace {

bool fill_address(const std::string& path, sockaddr_un* address, std::string* error) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path) {
        if (error) *error = "socket path empty or too long: " + path;
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string reason(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

UniqueFd listen_local(const std::string& path, std::string* error) {
    sockaddr_un address;
    if (!fill_address(path, &address, error)) return {};
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        if (error) *error = reason("socket for", path);
        return {};
    }
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (bind(fd.get(), raw, sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            if (error) *error = reason("cannot bind", path);
            return {};
        }
        // Only a socket is ours to replace; any other file there is the user's.
        struct stat existing {};
        if (lstat(path.c_str(), &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
            if (error) *error = path + " exists and is not a socket; not replacing it";
            return {};
        }
        // Someone answering there is a printer still running: leave it be.
        std::string ignored;
        if (connect_local(path, &ignored).valid()) {
            if (error) *error = "another virtual printer is listening at " + path;
            return {};
        }
        ::unlink(path.c_str());
        if (bind(fd.get(), raw, sizeof address) != 0) {
            if (error) *error = reason("cannot bind", path);
            return {};
        }
    }
    if (listen(fd.get(), 8) != 0) {
        if (error) *error = reason("cannot listen at", path);
        return {};
    }
    return fd;
}

UniqueFd connect_local(const std::string& path, std::string* error) {
    sockaddr_un address;
    if (!fill_address(path, &address, error)) return {};
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        if (error) *error = reason("socket for", path);
        return {};
    }
    int rc;
    do {
        rc = connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (error) *error = reason("no virtual printer at", path);
        return {};
    }
    return fd;
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace quenda::vprinter
