#include "connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "retry_on_eintr.h"

namespace quenda::vprinter {

short Connection::events() const { return static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT)); }

Connection::Read Connection::read() {
    size_ = 0;
    const ssize_t n = retry_on_eintr([&] { return ::read(fd_, buffer_, sizeof buffer_); });
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Read::drained;
    // A terminal's EIO: no one holds the slave any more.
    if (n <= 0) return Read::gone;
    size_ = static_cast<std::size_t>(n);
    // A pseudo-terminal hands out less than a chunk per read even when more
    // is waiting: only EAGAIN says it is empty.
    if (kind_ == Kind::terminal) return Read::more;
    return size_ < sizeof buffer_ ? Read::drained : Read::more;
}

bool Connection::reply(std::string_view bytes) {
    output_ += bytes;
    return flush();
}

bool Connection::flush() {
    while (!output_.empty()) {
        const ssize_t n = retry_on_eintr([&] {
            return kind_ == Kind::socket
                       ? send(fd_, output_.data(), output_.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                       : write(fd_, output_.data(), output_.size());
        });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // POLLOUT resumes it
        if (n <= 0) {
            output_.clear();
            return false;
        }
        output_.erase(0, static_cast<std::size_t>(n));
    }
    return output_.size() <= bound_;
}

}  // namespace quenda::vprinter
