// What `run` registers on the fronts' event loop while the program runs: the
// master side of the pseudo-terminal, played as the printer's serial port;
// the parallel stand-in's socket; the control socket; the exclusive mark's
// watch; and the signals, which tell when the program has ended.
#pragma once

#include <sys/types.h>

#include "printer_link.h"

namespace quenda::vprinter {

class ExclusiveMarkWatch;

struct RunDescriptors {
    int pty_master = -1;                           // serial front; -1 when not serving one
    int control_listener = -1;                     // listening control socket; -1 none
    int parallel_listener = -1;                    // listening socket for the stand-in; -1 none
    int signal_fd = -1;                            // signalfd with SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT
    ExclusiveMarkWatch* exclusive_mark = nullptr;  // the serial front's; null none
};

// Serves until `child` has ended, then takes in what the program still left
// on its links. Returns the child's wait status. SIGTERM and SIGHUP are
// passed on to the child; SIGINT and SIGQUIT, which the terminal also gave
// the child, are left to it.
int serve_until_exit(PrinterLink& printer, const RunDescriptors& descriptors, pid_t child);

}  // namespace quenda::vprinter
