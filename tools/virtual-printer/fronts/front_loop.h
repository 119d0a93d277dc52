// The fronts' event loop: while the program runs, it plays the printer on the
// master side of the pseudo-terminal, serves the parallel stand-in's socket
// and the control socket, and watches for the program's end. One poll over
// all of them; it never spins and the pty is always being read. No peer
// holds it up: replies go out without waiting, and a peer that does not
// take them is dropped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "printer_link.h"

namespace quenda::vprinter {

class ExclusiveMarkWatch;

struct FrontEndpoints {
    int pty_master = -1;                           // serial front; -1 when not serving one
    int control_listener = -1;                     // listening control socket; -1 none
    int parallel_listener = -1;                    // listening socket for the stand-in; -1 none
    int signal_fd = -1;                            // signalfd with SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT
    ExclusiveMarkWatch* exclusive_mark = nullptr;  // the serial front's; null none
};

class FrontLoop {
public:
    FrontLoop(PrinterLink& printer, FrontEndpoints endpoints);
    ~FrontLoop();
    FrontLoop(const FrontLoop&) = delete;
    FrontLoop& operator=(const FrontLoop&) = delete;

    // Serves until `child` has ended, then takes in what the program still
    // left on its links. Returns the child's wait status. SIGTERM and SIGHUP
    // are passed on to the child; SIGINT and SIGQUIT, which the terminal also
    // gave the child, are left to it.
    int serve_until_exit(pid_t child);

private:
    struct Client;
    // What one read of a link found: the peer is gone, nothing more is
    // waiting, or a full chunk came and more may wait.
    enum class Served { gone, drained, more };
    Served serve_pty_input();
    void flush_pty_output();
    void follow_serial_flow();
    void accept_clients(int listener, bool parallel);
    Served serve_client(Client& client);
    bool answer_parallel(Client& client);
    bool queue_reply(Client& client, const std::string& bytes);
    bool flush_replies(Client& client);
    void drain_after_exit();

    PrinterLink& printer_;
    FrontEndpoints endpoints_;
    std::string pty_output_;
    bool pty_open_ = true;
    bool xoff_sent_ = false;  // the serial line is held until an XON
    std::vector<std::unique_ptr<Client>> clients_;
    // Out of descriptors, accepting pauses until then.
    std::chrono::steady_clock::time_point accepting_again_{};
};

// Turns a wait status into an exit status the way a shell does: the code of a
// program that exited, 128 + the signal of one that was killed.
int exit_status_of(int wait_status);

}  // namespace quenda::vprinter
