// The parallel link: a printer on an IEEE 1284 port, through libieee1284.
#include <ieee1284.h>
#include <sys/time.h>

#include <cstring>

#include "held_signals.h"
#include "port_holdings.h"
#include "port_links.h"
#include "quenda.h"
#include "result_codes.h"

struct parport_list Tarv_ParPorts = {0, nullptr};
int Tarv_ParPortIndex = 0;

namespace quenda {

volatile sig_atomic_t g_parallel_holding = kParNothing;

namespace {

struct parport* the_port() {
    return Tarv_ParPorts.portv[Tarv_ParPortIndex];
}

// The port in use, or null when the link holds none (calls out of order).
struct parport* held_port() {
    if (g_parallel_holding < kParPortOpened) return nullptr;
    return the_port();
}

void free_port_list() {
    SignalsHeldBack held;
    ieee1284_free_ports(&Tarv_ParPorts);
    Tarv_ParPorts.portc = 0;
    Tarv_ParPorts.portv = nullptr;
}

// A call of libieee1284 that may take or give back memory.
template <typename Call>
int held_back(Call call) {
    SignalsHeldBack held;
    return call();
}

int close_the_port() {
    return held_back([] { return ieee1284_close(the_port()); });
}

}  // namespace

}  // namespace quenda

namespace {

using quenda::g_parallel_holding;

// The printer is busy, selected and without paper error.
bool busy(int status) {
    return (status & S1284_BUSY) != 0 && (status & S1284_SELECT) != 0 && (status & S1284_PERROR) == 0;
}

void wait_while_busy() {
    struct parport* port = quenda::held_port();
    if (port == nullptr) return;
    // Back to back on purpose: an error code reads as a status with
    // S1284_PERROR set, so a failing read ends the wait too.
    while (busy(ieee1284_read_status(port))) {
    }
}

// Gives back what a failed open obtained; the result code is the caller's.
int abandon_open(int code) {
    if (g_parallel_holding >= quenda::kParPortOpened) {
        g_parallel_holding = quenda::kParListRead;
        quenda::close_the_port();
    }
    // A list that find_ports did not fill is not ours to free.
    if (g_parallel_holding >= quenda::kParListRead) {
        g_parallel_holding = quenda::kParNothing;
        quenda::free_port_list();
    }
    return code;
}

int decode_status_lines(int status) {
    const bool nack = (status & S1284_NACK) != 0;
    const bool select = (status & S1284_SELECT) != 0;
    const bool nfault = (status & S1284_NFAULT) != 0;
    const bool perror = (status & S1284_PERROR) != 0;
    if (!nack) {
        const bool any_other = (status & (S1284_BUSY | S1284_PERROR | S1284_SELECT | S1284_NFAULT)) != 0;
        return any_other ? quenda::kStatusParallelIrregular : quenda::kStatusNothingSet;
    }
    if (select) {
        if (!nfault) return quenda::kStatusParallelSelectedFault;
        return perror ? quenda::kStatusParallelSelectedPaperError : quenda::kStatusParallelSelected;
    }
    if (!perror) return quenda::kStatusParallelIrregular;
    return nfault ? quenda::kStatusPaperError : quenda::kStatusParallelPaperFault;
}

bool parallel_holds_port() { return g_parallel_holding >= quenda::kParPortOpened; }

// A reading of the lines writes nothing, so it has no request to refuse.
quenda::StatusReading parallel_status() { return {Tarv_PortParStatus(), false}; }

// Marked as given back before anything is given back, so that a second
// call finds nothing and the exported list is left empty.
void release_parallel_holdings() {
    const int holding = g_parallel_holding;
    g_parallel_holding = quenda::kParNothing;
    if (holding >= quenda::kParPortClaimed) ieee1284_release(quenda::the_port());
    if (holding >= quenda::kParPortOpened) quenda::close_the_port();
    if (holding >= quenda::kParListRead) quenda::free_port_list();
}

}  // namespace

int Tarv_OpenParPort(char* port) {
    // Called again while its port is open: that port is closed first, and
    // kept when it cannot be, never orphaned.
    if (parallel_holds_port() && Tarv_CloseParPort() != quenda::kLinkOk) return quenda::kLinkFailed;
    // An unfilled list must never be walked: start from an empty one.
    Tarv_ParPorts.portc = 0;
    Tarv_ParPorts.portv = nullptr;
    int rc = quenda::held_back([] { return ieee1284_find_ports(&Tarv_ParPorts, 0); });
    if (rc == E1284_NOMEM) return quenda::kLinkFailed;
    if (rc == E1284_NOTIMPL) return quenda::kLinkCannotOpen;
    if (rc != E1284_OK) {
        Tarv_ParPorts.portc = 0;
        Tarv_ParPorts.portv = nullptr;
    } else {
        g_parallel_holding = quenda::kParListRead;
    }

    Tarv_ParPortIndex = -1;
    for (int i = 0; i < Tarv_ParPorts.portc; ++i) {
        const char* filename = Tarv_ParPorts.portv[i]->filename;
        if (filename != nullptr && port != nullptr && std::strcmp(filename, port) == 0) {
            Tarv_ParPortIndex = i;
            break;
        }
    }
    if (Tarv_ParPortIndex == -1) return abandon_open(quenda::kLinkPortNotListed);

    int capabilities = 0;
    rc = quenda::held_back([&capabilities] { return ieee1284_open(quenda::the_port(), 0, &capabilities); });
    if (rc == E1284_INVALIDPORT || rc == E1284_INIT) return abandon_open(quenda::kLinkCannotOpen);
    if (rc == E1284_SYS || rc == E1284_NOMEM || rc == E1284_NOTAVAIL)
        return abandon_open(quenda::kLinkFailed);
    g_parallel_holding = quenda::kParPortOpened;

    rc = ieee1284_claim(quenda::the_port());
    if (rc == E1284_SYS || rc == E1284_NOMEM) return abandon_open(quenda::kLinkFailed);
    if (rc == E1284_INVALIDPORT) return abandon_open(quenda::kLinkCannotOpen);
    g_parallel_holding = quenda::kParPortClaimed;

    struct timeval one_second = {1, 0};
    ieee1284_set_timeout(quenda::the_port(), &one_second);
    wait_while_busy();  // its outcome never fails the open
    return quenda::kLinkOk;
}

int Tarv_WriteParPort(char* text, int size) {
    struct parport* port = quenda::held_port();
    // Nothing sensible can be handed to libieee1284 for these.
    if (port == nullptr || size < 0 || (text == nullptr && size > 0)) return quenda::kLinkFailed;
    ssize_t rc = ieee1284_compat_write(port, 0, text, static_cast<size_t>(size));
    switch (rc) {
        case E1284_INVALIDPORT:
        case E1284_SYS:
        case E1284_NOMEM:
        case E1284_TIMEDOUT:
        case E1284_NOTIMPL: return quenda::kLinkFailed;
        default: return quenda::kLinkOk;  // counts (short ones too) and the milder codes
    }
}

int Tarv_PortParStatus(void) {
    struct parport* port = quenda::held_port();
    if (port == nullptr) return quenda::kStatusUnread;
    int status = ieee1284_read_status(port);
    switch (status) {
        case E1284_INVALIDPORT:
        case E1284_TIMEDOUT:
        case E1284_NOTAVAIL:
        case E1284_NOTIMPL: return quenda::kStatusUnread;
        default: return decode_status_lines(status & 0xFF);
    }
}

int Tarv_CloseParPort(void) {
    struct parport* port = quenda::held_port();
    if (port == nullptr) return quenda::kLinkOk;  // given back already
    g_parallel_holding = quenda::kParPortOpened;
    ieee1284_release(port);
    // Not marked open while it closes, so that a signal meanwhile cannot
    // close it a second time; a port that failed to close is held again.
    g_parallel_holding = quenda::kParListRead;
    if (quenda::close_the_port() != 0) {
        g_parallel_holding = quenda::kParPortOpened;
        return quenda::kLinkFailed;
    }
    g_parallel_holding = quenda::kParNothing;
    quenda::free_port_list();
    return quenda::kLinkOk;
}

void Tarv_WaitParPrinting(void) { wait_while_busy(); }

namespace quenda {

constexpr LinkOperations kParallelLink{
    .open = Tarv_OpenParPort,
    .write = Tarv_WriteParPort,
    .status = parallel_status,
    .wait = [](int /*printer_model*/) { Tarv_WaitParPrinting(); },
    .close = Tarv_CloseParPort,
    .finish_writes = [] { return static_cast<int>(kLinkOk); },  // each write is complete when it returns
    .holds_port = parallel_holds_port,
    .release = release_parallel_holdings,
};

}  // namespace quenda
