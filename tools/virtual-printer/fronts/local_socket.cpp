/*
 * Opens both ends of AF_UNIX stream sockets that have a name in the file system. The listening
 * side checks the path and its folder, binds under a narrow umask, replaces a socket file that
 * nobody answers on, and notes the device and inode of the file it made so that teardown can
 * recognise it. The connecting side shares the address filling and asks for the peer's uid before
 * it hands out the descriptor. Failures come back as an empty handle or false, with the reason in
 * the string when the caller passed one.
 */
#include "local_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "retry_on_eintr.h"

namespace quenda::vprinter {
namespace {

bool fill_address(const std::string& path, sockaddr_un* address, std::string* error) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The closing NUL has to fit as well: with the 108 bytes Linux gives sun_path, 107 characters
    // pass and 108 are refused.
    if (path.empty() || path.size() >= sizeof address->sun_path) {
        if (error) *error = "socket path empty or too long: " + path;
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads errno, so it must be called right after the call that failed, before anything else can
// change it.
std::string reason(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Connects without asking who listens: enough to tell a live socket from a
// stale one.
UniqueFd connect_unchecked(const std::string& path, std::string* error) {
    sockaddr_un address;
    if (!fill_address(path, &address, error)) return {};
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        if (error) *error = reason("socket for", path);
        return {};
    }
    if (retry_on_eintr(
            [&] { return connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address); }) != 0) {
        if (error) *error = reason("no virtual printer at", path);
        return {};
    }
    return fd;
}

// Binds with no permission for group and others from the start: a socket
// file's mode is fixed when it is made (fchmod of the socket does not reach
// it), and a chmod after the bind would leave a moment open.
int bind_private(int fd, const sockaddr_un& address) {
    // 0777 without 0177 leaves 0600. The umask belongs to the whole process, so it is put back at
    // once, and the bind's errno is carried across because listen_local decides by it.
    const mode_t earlier = umask(0177);
    int rc = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int saved = errno;
    umask(earlier);
    errno = saved;
    return rc;
}

// See listen_local.
bool folder_keeps_sockets(const std::string& path, std::string* error) {
    const std::size_t slash = path.rfind('/');
    // "vp.sock" gives ".", "/vp.sock" gives "/", and "/run/vp/sock" gives "/run/vp".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    std::string why;
    if (lstat(folder.c_str(), &st) != 0) {
        why = std::string(std::strerror(errno));
    } else if (S_ISLNK(st.st_mode)) {
        why = "it is a symbolic link";
    } else if (!S_ISDIR(st.st_mode)) {
        why = "it is not a directory";
    } else if (st.st_uid != geteuid() && st.st_uid != 0) {
        why = "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    } else if ((st.st_mode & S_ISVTX) == 0 &&
               ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != getegid()))) {
        // Others, or a group not the user's own, could rename what is in it
        // (the user's own group is the one a umask of 002 lets write).
        why = "others may write in it (and so rename the socket away): make it 0755 or 0700, or sticky";
    }
    // A folder of root's with mode 1777 arrives here with no reason set, since the sticky bit
    // skips the write test. With 0777 it is refused, and with 0775 it passes only if its group is
    // the process's effective group.
    if (why.empty()) return true;
    if (error) *error = "not listening at " + path + " in " + folder + ": " + why;
    return false;
}

}  // namespace

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

LocalListener::LocalListener(LocalListener&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::move(other.path_)), device_(other.device_), inode_(other.inode_) {
    // A moved-from string may still hold text, so it is cleared by hand; the descriptor was
    // already set to -1 by its own move.
    other.path_.clear();
}

LocalListener& LocalListener::operator=(LocalListener&& other) noexcept {
    if (this != &other) {
        // Drops the socket and file held so far, which would otherwise stay behind once the path
        // is overwritten. The test for self-assignment keeps this from removing the very file
        // being moved.
        reset();
        fd_ = std::move(other.fd_);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
        other.path_.clear();
    }
    return *this;
}

void LocalListener::reset() {
    if (fd_.valid() && !path_.empty()) {
        struct stat now {};
        // The path alone proves nothing: if another printer has since replaced the file, the inode
        // differs and its socket stays.
        if (lstat(path_.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == device_ &&
            now.st_ino == inode_)
            ::unlink(path_.c_str());
    }
    fd_.reset();
    path_.clear();
}

LocalListener listen_local(const std::string& path, std::string* error) {
    sockaddr_un address;
    if (!fill_address(path, &address, error) || !folder_keeps_sockets(path, error)) return {};
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        if (error) *error = reason("socket for", path);
        return {};
    }
    if (bind_private(fd.get(), address) != 0) {
        if (errno != EADDRINUSE) {
            if (error) *error = reason("cannot bind", path);
            return {};
        }
        // Only a socket is ours to replace; any other file there is the user's.
        struct stat existing {};
        // lstat looks at the name itself, so a symbolic link counts as no socket and is kept. If
        // the name has vanished since the bind, the steps below find nobody, remove nothing and
        // bind again.
        if (lstat(path.c_str(), &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
            if (error) *error = path + " exists and is not a socket; not replacing it";
            return {};
        }
        // Someone answering there is a printer still running: leave it be.
        if (someone_listens(path)) {
            if (error) *error = "another virtual printer is listening at " + path;
            return {};
        }
        ::unlink(path.c_str());
        // A failed bind leaves the socket unbound, so the same descriptor can be used again. There
        // is one retry only: if someone else takes the name in between, this reports it.
        if (bind_private(fd.get(), address) != 0) {
            if (error) *error = reason("cannot bind", path);
            return {};
        }
    }
    LocalListener listener;
    struct stat made {};
    // Asks by path because fstat on the descriptor would describe the socket object, not the file
    // that reset() later compares.
    if (lstat(path.c_str(), &made) != 0) {
        if (error) *error = reason("cannot find the socket just made at", path);
        ::unlink(path.c_str());
        return {};
    }
    listener.fd_ = std::move(fd);
    listener.path_ = path;
    listener.device_ = made.st_dev;
    listener.inode_ = made.st_ino;
    // The listener already owns the file here, so when listen fails its destructor removes the
    // file on return.
    if (listen(listener.get(), 8) != 0) {
        if (error) *error = reason("cannot listen at", path);
        return {};
    }
    return listener;
}

// The probing connection closes as soon as the temporary dies, so a running printer sees a client
// that connects and hangs up.
bool someone_listens(const std::string& path) { return connect_unchecked(path, nullptr).valid(); }

UniqueFd connect_local(const std::string& path, std::string* error) {
    UniqueFd fd = connect_unchecked(path, error);
    if (!fd.valid()) return fd;
    std::string who;
    if (!peer_is_trusted(fd.get(), &who)) {
        if (error) *error = "not talking to " + path + ": " + who;
        return {};
    }
    return fd;
}

bool peer_is_trusted(int fd, std::string* why) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
        if (why) *why = std::string("cannot tell who is at the other end: ") + std::strerror(errno);
        return false;
    }
    if (peer.uid == geteuid() || peer.uid == 0) return true;
    if (why) *why = "it belongs to user " + std::to_string(peer.uid) + ", neither you nor root";
    return false;
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only a part: if 4096 of 10000 bytes go, the next round starts at 4096.
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE. On a non-blocking
        // descriptor a full buffer would also end in false.
        const ssize_t n =
            retry_on_eintr([&] { return send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL); });
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace quenda::vprinter
