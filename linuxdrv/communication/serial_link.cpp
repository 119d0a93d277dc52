// The serial link: a printer on an RS-232 port, through the ezV24-style layer.
#include "port_holdings.h"
#include "quenda.h"
#include "v24.h"
#include "write_completion.h"

#include <unistd.h>

v24_port_t* Tarv_SerPort = nullptr;
int Tarv_SerBaudRate = V24_B9600;

namespace quenda {

volatile sig_atomic_t g_serial_held = 0;

int finish_serial_writes() { return v24Drain(Tarv_SerPort) == 0 ? 0 : -1; }

void release_serial_holdings() {
    if (g_serial_held != 0) v24ClosePort(Tarv_SerPort);  // queues are not flushed
}

}  // namespace quenda

namespace {

constexpr unsigned int kOpenFlags = V24_XON_XOFF | V24_SYNC;  // 72
constexpr int kReplyTimeoutTenths = 5;
constexpr useconds_t kLinePollMicroseconds = 100000;

struct BaudCode {
    unsigned int bits_per_second;
    int code;
};

const BaudCode kBaudCodes[] = {
    {1200, V24_B1200},   {2400, V24_B2400},   {4800, V24_B4800},   {9600, V24_B9600},
    {19200, V24_B19200}, {38400, V24_B38400}, {57600, V24_B57600}, {115200, V24_B115200},
};

// The printer's reply byte to the status request; the first rule that holds wins.
int decode_reply(unsigned char reply) {
    if ((reply & 0x02) != 0) return 32;
    if ((reply & 0x08) != 0) return 9;
    if ((reply & 0x04) != 0) return 5;
    if ((reply & 0x01) != 0) return 24;
    return 0;
}

// Gives back a handle that could not be made ready, leaving nothing dangling.
// The mark goes first so that a signal arriving meanwhile cannot close the
// handle a second time.
int abandon_open() {
    quenda::g_serial_held = 0;
    v24ClosePort(Tarv_SerPort);
    Tarv_SerPort = nullptr;
    return -3;
}

void wait_for_line(int (*read_line)(v24_port_t*, int*), int high) {
    for (;;) {
        int state = 0;
        if (read_line(Tarv_SerPort, &state) != 0 || state == high) return;
        usleep(kLinePollMicroseconds);
    }
}

}  // namespace

int Tarv_SetSerBaud(unsigned int baud) {
    for (const BaudCode& entry : kBaudCodes) {
        if (entry.bits_per_second == baud) {
            Tarv_SerBaudRate = entry.code;
            return 0;
        }
    }
    return -2;
}

int Tarv_OpenSerPort(char* port) {
    Tarv_SerPort = v24OpenPort(port, kOpenFlags);
    if (Tarv_SerPort == nullptr) return -3;
    quenda::g_serial_held = 1;
    if (v24SetParameters(Tarv_SerPort, Tarv_SerBaudRate, V24_8BIT, V24_NONE) != 0) return abandon_open();
    if (v24SetTimeouts(Tarv_SerPort, kReplyTimeoutTenths) != 0) return abandon_open();
    return 0;
}

int Tarv_WriteSerPort(char* text, int size) {
    if (size < 0) return -1;  // nothing sensible can be handed to the layer
    int rc = v24Write(Tarv_SerPort, reinterpret_cast<const unsigned char*>(text), static_cast<size_t>(size));
    return rc == -1 ? -1 : 0;
}

int Tarv_PortSerStatus(void) {
    char request[2] = {0x05, 0x00};
    if (Tarv_WriteSerPort(request, 2) != 0) return -2;
    unsigned char reply = 0;
    if (v24Read(Tarv_SerPort, &reply, 1) != 1) return -2;
    return decode_reply(reply);
}

int Tarv_CloseSerPort(void) {
    if (quenda::g_serial_held == 0) return 0;  // given back by an earlier close already
    // Whatever was written goes out before anything is flushed: nothing sent
    // is lost at close.
    if (quenda::finish_serial_writes() != 0) return -1;
    if (v24FlushRxQueue(Tarv_SerPort) != 0) return -1;
    if (v24FlushTxQueue(Tarv_SerPort) != 0) return -1;
    // The layer frees the handle whatever close(2) reports.
    quenda::g_serial_held = 0;
    int rc = v24ClosePort(Tarv_SerPort);
    Tarv_SerPort = nullptr;
    return rc == 0 ? 0 : -1;
}

void Tarv_WaitSerPrinting(int PrinterModel) {
    switch (PrinterModel) {
        case 0: wait_for_line(v24GetDSR, V24_DSR_HIGH); break;
        case 1: wait_for_line(v24GetCTS, V24_CTS_HIGH); break;
        default: break;
    }
}
