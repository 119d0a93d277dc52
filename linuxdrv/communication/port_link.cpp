// The front of the port link: chooses the serial or the parallel link from
// the device name and routes every later call to the chosen link's table.
#include "port_links.h"
#include "quenda.h"
#include "result_codes.h"
#include "signal_cleanup.h"
#include "write_completion.h"

namespace {

using quenda::chosen_link;
using quenda::LinkOperations;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether name begins with prefix (lowercase), ignoring the case of ASCII letters.
bool has_prefix_ignoring_case(const char* name, const char* prefix) {
    for (; *prefix != '\0'; ++name, ++prefix) {
        if (*name == '\0' || ascii_lower(*name) != *prefix) return false;
    }
    return true;
}

}  // namespace

namespace quenda {

// All three tests run, in this order; the last match wins.
int port_kind_of(const char* port) {
    int kind = kNoPortKind;
    if (port == nullptr) return kind;
    if (has_prefix_ignoring_case(port, "/dev/parport")) kind = kParallelPort;
    if (has_prefix_ignoring_case(port, "/dev/ttys")) kind = kSerialPort;
    if (has_prefix_ignoring_case(port, "/dev/ttyusb")) kind = kNoPortKind;
    return kind;
}

}  // namespace quenda

int Tarv_OpenPort(char* port) {
    // An earlier port that is still held is closed first, never orphaned.
    const LinkOperations* earlier = chosen_link();
    if (earlier != nullptr && earlier->holds_port()) {
        int rc = Tarv_ClosePort();
        if (rc != quenda::kLinkOk) return rc;
    }

    Tarv_PortType = quenda::port_kind_of(port);
    const LinkOperations* link = chosen_link();
    if (link == nullptr) return quenda::kLinkNameWithoutKind;

    quenda::installSignalhandler();
    int rc = link->open(port);
    if (rc != quenda::kLinkOk) quenda::uninstallSignalhandler();
    return rc;
}

int Tarv_WritePort(char* text, int size) {
    const LinkOperations* link = chosen_link();
    return link != nullptr ? link->write(text, size) : quenda::kLinkNoPortKind;
}

int Tarv_PortStatus(void) { return quenda::read_port_status().code; }

int Tarv_ClosePort(void) {
    const LinkOperations* link = chosen_link();
    if (link == nullptr) return quenda::kLinkNoPortKind;
    int rc = link->close();
    if (rc == quenda::kLinkOk) quenda::uninstallSignalhandler();
    return rc;
}

void Tarv_WaitPrinting(int PrinterModel) {
    const LinkOperations* link = chosen_link();
    if (link != nullptr) link->wait(PrinterModel);
}

namespace quenda {

StatusReading read_port_status() {
    const LinkOperations* link = chosen_link();
    return link != nullptr ? link->status() : StatusReading{kStatusUnread, false};
}

int finish_writes() {
    const LinkOperations* link = chosen_link();
    return link != nullptr ? link->finish_writes() : kLinkOk;
}

}  // namespace quenda
