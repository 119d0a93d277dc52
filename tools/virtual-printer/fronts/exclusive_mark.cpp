#include "exclusive_mark.h"

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "retry_on_eintr.h"

namespace quenda::vprinter {

bool ExclusiveMarkWatch::start(const std::string& slave_path, int slave_fd, std::string* error) {
    UniqueFd events(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // An open that fails (the mark refusing it) reports neither an open nor
    // a close, so the count holds only opens that took the port.
    if (!events.valid() || inotify_add_watch(events.get(), slave_path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        if (error) *error = "cannot watch " + slave_path + ": " + std::strerror(errno);
        return false;
    }
    events_ = std::move(events);
    slave_fd_ = slave_fd;
    return true;
}

void ExclusiveMarkWatch::take_events() {
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = retry_on_eintr([&] { return read(events_.get(), buffer, sizeof buffer); })) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) ++holders_;
            // Counted from zero again should events have been lost (queue
            // overflow): a close then finds the port free.
            if ((event->mask & IN_CLOSE) && --holders_ <= 0) {
                holders_ = 0;
                ioctl(slave_fd_, TIOCNXCL);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace quenda::vprinter
