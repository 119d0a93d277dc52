// A real serial port loses its exclusive mark (TIOCEXCL) with its last close.
// The front keeps the pseudo-terminal's slave open for as long as the run
// lasts, so that last close never comes by itself: this watch counts the
// program's opens and closes of the slave and clears the mark once the last
// of them is closed, however the program ended (a SIGKILL included). That is
// a moment after the close, when the front's loop takes the news: an open
// made in that moment may still find the port taken.
#pragma once

#include <string>

#include "local_socket.h"

namespace quenda::vprinter {

class ExclusiveMarkWatch {
public:
    // Watches the slave at `slave_path`, whose descriptor `slave_fd` the
    // front keeps open; only opens made from now on are counted. False, with
    // the reason, when the watch cannot be set up.
    bool start(const std::string& slave_path, int slave_fd, std::string* error);
    // Readable when opens or closes have come; -1 before start().
    int fd() const { return events_.get(); }
    // Takes what came; clears the mark when no one else holds the slave.
    void take_events();

private:
    UniqueFd events_;
    int slave_fd_ = -1;
    long holders_ = 0;  // the slave's open descriptions besides the front's
};

}  // namespace quenda::vprinter
