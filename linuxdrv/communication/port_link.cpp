// The front of the port link: chooses the serial or the parallel link from
// the device name and routes every later call to it.
#include "port_holdings.h"
#include "quenda.h"
#include "signal_cleanup.h"
#include "write_completion.h"

int Tarv_PortType = 0;

namespace {

enum PortKind : int { kParallel = 0, kSerial = 1, kNone = -1 };

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether name begins with prefix (lowercase), ignoring the case of ASCII letters.
bool has_prefix_ignoring_case(const char* name, const char* prefix) {
    for (; *prefix != '\0'; ++name, ++prefix) {
        if (*name == '\0' || ascii_lower(*name) != *prefix) return false;
    }
    return true;
}

}  // namespace

int Tarv_OpenPort(char* port) {
    // An earlier port that is still held is closed first, never orphaned.
    if (quenda::link_holds_port(Tarv_PortType)) {
        int rc = Tarv_ClosePort();
        if (rc != 0) return rc;
    }

    // All three tests run, in this order; the last match wins.
    Tarv_PortType = kNone;
    if (port != nullptr) {
        if (has_prefix_ignoring_case(port, "/dev/parport")) Tarv_PortType = kParallel;
        if (has_prefix_ignoring_case(port, "/dev/ttys")) Tarv_PortType = kSerial;
        if (has_prefix_ignoring_case(port, "/dev/ttyusb")) Tarv_PortType = kNone;
    }
    if (Tarv_PortType == kNone) return -4;

    quenda::installSignalhandler();
    int rc = Tarv_PortType == kParallel ? Tarv_OpenParPort(port) : Tarv_OpenSerPort(port);
    if (rc != 0) quenda::uninstallSignalhandler();
    return rc;
}

int Tarv_WritePort(char* text, int size) {
    switch (Tarv_PortType) {
        case kParallel: return Tarv_WriteParPort(text, size);
        case kSerial: return Tarv_WriteSerPort(text, size);
        default: return -2;
    }
}

int Tarv_PortStatus(void) {
    switch (Tarv_PortType) {
        case kParallel: return Tarv_PortParStatus();
        case kSerial: return Tarv_PortSerStatus();
        default: return -2;
    }
}

int Tarv_ClosePort(void) {
    int rc;
    switch (Tarv_PortType) {
        case kParallel: rc = Tarv_CloseParPort(); break;
        case kSerial: rc = Tarv_CloseSerPort(); break;
        default: return -2;
    }
    if (rc == 0) quenda::uninstallSignalhandler();
    return rc;
}

void Tarv_WaitPrinting(int PrinterModel) {
    switch (Tarv_PortType) {
        case kParallel: Tarv_WaitParPrinting(); break;
        case kSerial: Tarv_WaitSerPrinting(PrinterModel); break;
        default: break;
    }
}

namespace quenda {

int finish_writes() { return Tarv_PortType == kSerial ? finish_serial_writes() : 0; }

bool link_holds_port(int port_kind) {
    switch (port_kind) {
        case kParallel: return g_parallel_holding >= kParPortOpened;
        case kSerial: return g_serial_held != 0;
        default: return false;
    }
}

void release_held_port(int port_kind) {
    switch (port_kind) {
        case kParallel: release_parallel_holdings(); break;
        case kSerial: release_serial_holdings(); break;
        default: break;
    }
}

}  // namespace quenda
