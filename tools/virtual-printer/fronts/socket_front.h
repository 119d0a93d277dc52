// The raw-socket front: the printer behind two listening unix sockets, one
// carrying a serial line's bytes both ways and one a parallel port's data
// bytes, as an emulator's character devices speak them (QEMU's -serial and
// -parallel with a socket chardev). No handshake and no status lines travel
// over them: the emulator runs its own port, so the printer's busy and paper
// lines cannot be shown this way. They and the control socket are endpoints
// on the fronts' event loop.
#pragma once

#include <memory>

#include "printer_link.h"

namespace quenda::vprinter {

struct SocketFrontEndpoints {
    int serial_listener = -1;    // listening socket for the serial line
    int parallel_listener = -1;  // listening socket for the parallel port
    int control_listener = -1;   // listening control socket; -1 none
    int signal_fd = -1;          // signalfd with SIGTERM, SIGHUP, SIGINT (and SIGQUIT)
    // Every byte each link brought, appended as it arrives; -1 none.
    int serial_capture = -1;
    int parallel_capture = -1;
};

class SocketFront {
public:
    SocketFront(PrinterLink& printer, SocketFrontEndpoints endpoints);
    ~SocketFront();
    SocketFront(const SocketFront&) = delete;
    SocketFront& operator=(const SocketFront&) = delete;

    // Serves one peer per link at a time (a later one waits for the earlier
    // one to hang up), and any number of control clients. Ends on SIGTERM,
    // SIGHUP, SIGINT or SIGQUIT, or, when `until_hangup`, once a link has
    // connected and every link that connected has hung up again. Returns the
    // signal that ended it, 0 for a hang-up.
    int serve(bool until_hangup);

private:
    class FlowLink;
    class LinkSocket;

    std::unique_ptr<FlowLink> link_;
    SocketFrontEndpoints endpoints_;
};

}  // namespace quenda::vprinter
