// The serial link: a printer on an RS-232 port, through the ezV24-style layer.
#include "held_signals.h"
#include "port_holdings.h"
#include "port_links.h"
#include "quenda.h"
#include "result_codes.h"
#include "v24.h"

#include <unistd.h>

v24_port_t* Tarv_SerPort = nullptr;
int Tarv_SerBaudRate = V24_B9600;

namespace quenda {

volatile sig_atomic_t g_serial_held = 0;

}  // namespace quenda

namespace {

// Drains the port: returns once what was written has left it.
int finish_serial_writes() { return v24Drain(Tarv_SerPort) == 0 ? quenda::kLinkOk : quenda::kLinkFailed; }

// XON/XOFF flow control, and the port opened for synchronous writes (O_SYNC).
constexpr unsigned int kOpenFlags = V24_XON_XOFF | V24_SYNC;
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

// The status request, answered with one byte.
constexpr char kStatusRequest[] = {0x05, 0x00};

// The reply's bits, named for what they mean in the normal mode; the
// reporting modes (document, drawer, presenter) give bits 0 and 2 meanings
// of their own.
constexpr unsigned char kReplyOnline = 1u << 0;
constexpr unsigned char kReplyPaperOut = 1u << 1;
constexpr unsigned char kReplyPaperNearEnd = 1u << 2;
constexpr unsigned char kReplyOffline = 1u << 3;

// The printer's reply byte to the status request; the first rule that holds wins.
int decode_reply(unsigned char reply) {
    if ((reply & kReplyPaperOut) != 0) return quenda::kStatusPaperError;
    if ((reply & kReplyOffline) != 0) return quenda::kStatusSerialBit3;
    if ((reply & kReplyPaperNearEnd) != 0) return quenda::kStatusSerialBit2;
    if ((reply & kReplyOnline) != 0) return quenda::kStatusSerialBit0;
    return quenda::kStatusNothingSet;
}

// Marks the handle as given back and returns it for closing. The marks go
// first, so that a signal arriving meanwhile can neither close the handle a
// second time nor leave anything pointing at a freed one.
v24_port_t* hand_back() {
    v24_port_t* port = Tarv_SerPort;
    quenda::g_serial_held = 0;
    Tarv_SerPort = nullptr;
    return port;
}

// Closes the handle and frees it (the layer does, whatever close(2) reports).
int give_back_handle() {
    quenda::SignalsHeldBack held;
    return v24ClosePort(hand_back());
}

// Gives back a handle that could not be made ready, leaving nothing dangling.
int abandon_open() {
    give_back_handle();
    return quenda::kLinkCannotOpen;
}

void wait_for_line(int (*read_line)(v24_port_t*, int*), int high) {
    for (;;) {
        int state = 0;
        if (read_line(Tarv_SerPort, &state) != 0 || state == high) return;
        usleep(kLinePollMicroseconds);
    }
}

// Whether the printer still owes the reply to a request whose reading gave
// up waiting. A printer answers its requests in order: a late reply, taken
// for the next request's, would cost a second reading.
enum class Replies { kOnTime, kOneOverdue, kSilent };
Replies g_replies = Replies::kOnTime;

// After a reading that got no reply, waits one reply time-out more for that
// reply and drops it, before the next request goes out. When it does not
// come either, the printer is taken for silent: the readings that follow
// wait for their own replies only, until one comes.
void drop_the_overdue_reply() {
    if (g_replies != Replies::kOneOverdue) return;
    unsigned char late[16];
    g_replies = v24Read(Tarv_SerPort, late, sizeof late) > 0 ? Replies::kOnTime : Replies::kSilent;
}

quenda::StatusReading read_serial_status() {
    drop_the_overdue_reply();
    // Anything else that came meanwhile is no answer to this request either:
    // the request and its reply alone decide the result.
    v24FlushRxQueue(Tarv_SerPort);
    // The write takes char*, as the C interface does, and never changes the bytes.
    if (Tarv_WriteSerPort(const_cast<char*>(kStatusRequest), sizeof kStatusRequest) != quenda::kLinkOk)
        return {quenda::kStatusUnread, true};
    unsigned char reply = 0;
    const int got = v24Read(Tarv_SerPort, &reply, 1);
    if (got == 0 && g_replies == Replies::kOnTime) g_replies = Replies::kOneOverdue;
    if (got != 1) return {quenda::kStatusUnread, false};
    g_replies = Replies::kOnTime;
    return {decode_reply(reply), false};
}

bool serial_holds_port() { return quenda::g_serial_held != 0; }

void release_serial_holdings() {
    if (quenda::g_serial_held != 0) give_back_handle();  // queues are not flushed
}

}  // namespace

int Tarv_SetSerBaud(unsigned int baud) {
    for (const BaudCode& entry : kBaudCodes) {
        if (entry.bits_per_second == baud) {
            Tarv_SerBaudRate = entry.code;
            return quenda::kLinkOk;
        }
    }
    return quenda::kLinkBaudNotInTable;
}

int Tarv_OpenSerPort(char* port) {
    // Called again while its port is open: that port is closed first, and
    // kept when it cannot be, never orphaned.
    if (serial_holds_port() && Tarv_CloseSerPort() != quenda::kLinkOk) return quenda::kLinkCannotOpen;
    {
        quenda::SignalsHeldBack held;
        Tarv_SerPort = v24OpenPort(port, kOpenFlags);
    }
    if (Tarv_SerPort == nullptr) return quenda::kLinkCannotOpen;
    quenda::g_serial_held = 1;
    g_replies = Replies::kOnTime;  // a new port owes nothing
    if (v24SetParameters(Tarv_SerPort, Tarv_SerBaudRate, V24_8BIT, V24_NONE) != 0) return abandon_open();
    if (v24SetTimeouts(Tarv_SerPort, kReplyTimeoutTenths) != 0) return abandon_open();
    return quenda::kLinkOk;
}

int Tarv_WriteSerPort(char* text, int size) {
    if (size < 0) return quenda::kLinkFailed;  // nothing sensible can be handed to the layer
    int rc = v24Write(Tarv_SerPort, reinterpret_cast<const unsigned char*>(text), static_cast<size_t>(size));
    return rc == -1 ? quenda::kLinkFailed : quenda::kLinkOk;
}

int Tarv_PortSerStatus(void) { return read_serial_status().code; }

int Tarv_CloseSerPort(void) {
    if (quenda::g_serial_held == 0) return quenda::kLinkOk;  // given back by an earlier close already
    // Whatever was written goes out before anything is flushed: nothing sent
    // is lost at close.
    if (finish_serial_writes() != quenda::kLinkOk) return quenda::kLinkFailed;
    if (v24FlushRxQueue(Tarv_SerPort) != 0) return quenda::kLinkFailed;
    if (v24FlushTxQueue(Tarv_SerPort) != 0) return quenda::kLinkFailed;
    int rc = give_back_handle();
    return rc == 0 ? quenda::kLinkOk : quenda::kLinkFailed;
}

void Tarv_WaitSerPrinting(int PrinterModel) {
    switch (PrinterModel) {
        case 0: wait_for_line(v24GetDSR, V24_DSR_HIGH); break;
        case 1: wait_for_line(v24GetCTS, V24_CTS_HIGH); break;
        default: break;
    }
}

namespace quenda {

constexpr LinkOperations kSerialLink{
    .open = Tarv_OpenSerPort,
    .write = Tarv_WriteSerPort,
    .status = read_serial_status,
    .wait = Tarv_WaitSerPrinting,
    .close = Tarv_CloseSerPort,
    .finish_writes = finish_serial_writes,
    .holds_port = serial_holds_port,
    .release = release_serial_holdings,
};

}  // namespace quenda
