/*
 * Each v24 call goes through log_call first, then records its arguments, if it keeps them, and
 * answers from the script in the one global state. Tests fill that state through v24() before a
 * call and read it afterwards. Nothing resets it between tests by itself, so leftover replies,
 * hooks and counts carry over until reset_v24().
 */
#include "fake_v24.h"

namespace fake {
V24& log_call(const char* name);
namespace {
V24 g_v24;
// Any distinct non-null address will do; the library never looks inside.
int g_handle_storage;
}  // namespace

V24& v24() { return g_v24; }
// Assigns in place, so references from v24() stay valid; the on_call hook is dropped along with
// the script.
void reset_v24() { g_v24 = V24{}; }
v24_port_t* v24_handle() { return reinterpret_cast<v24_port_t*>(&g_handle_storage); }

// The hook runs before the caller looks at the script, so it can still change this very call: a
// reply pushed during "v24Read" on an empty queue is returned by that same read.
V24& log_call(const char* name) {
    g_v24.calls.push_back(name);
    if (g_v24.on_call) g_v24.on_call(name);
    return g_v24;
}

}  // namespace fake

extern "C" {

v24_port_t* v24OpenPort(const char* PortName, unsigned int OpenFlags) {
    auto& f = fake::log_call("v24OpenPort");
    f.opened_name = PortName != nullptr ? PortName : "";
    f.opened_flags = OpenFlags;
    if (f.open_fails) return nullptr;
    ++f.open_handles;
    return fake::v24_handle();
}

int v24SetParameters(v24_port_t*, int Baudrate, int Datasize, int Parity) {
    auto& f = fake::log_call("v24SetParameters");
    f.baudrate = Baudrate;
    f.datasize = Datasize;
    f.parity = Parity;
    return f.set_parameters_result;
}

int v24SetTimeouts(v24_port_t*, int TenthOfSeconds) {
    auto& f = fake::log_call("v24SetTimeouts");
    f.timeout = TenthOfSeconds;
    return f.set_timeouts_result;
}

int v24Write(v24_port_t*, const unsigned char* Buffer, size_t Len) {
    auto& f = fake::log_call("v24Write");
    ++f.writes;
    f.written.emplace_back(reinterpret_cast<const char*>(Buffer), Len);
    // The piece is already counted and kept, so a refused write also appears in `written`. With
    // fail_write_number 2, the second write since the reset returns -1 and the third succeeds.
    if (f.writes == f.fail_write_number) return -1;
    if (f.write_result_override != 0) return f.write_result_override;
    return static_cast<int>(Len);
}

int v24Drain(v24_port_t*) {
    auto& f = fake::log_call("v24Drain");
    return f.drain_result;
}

int v24Read(v24_port_t*, unsigned char* Buffer, size_t Len) {
    auto& f = fake::log_call("v24Read");
    // A zero-length read leaves the queue untouched.
    if (f.replies.empty() || Len == 0) return 0;
    int reply = f.replies.front();
    f.replies.pop_front();
    if (reply < 0) return -1;
    Buffer[0] = static_cast<unsigned char>(reply);
    return 1;
}

int v24FlushRxQueue(v24_port_t*) {
    auto& f = fake::log_call("v24FlushRxQueue");
    return f.flush_rx_result;
}

int v24FlushTxQueue(v24_port_t*) {
    auto& f = fake::log_call("v24FlushTxQueue");
    return f.flush_tx_result;
}

int v24ClosePort(v24_port_t*) {
    auto& f = fake::log_call("v24ClosePort");
    --f.open_handles;  // the layer frees the handle whatever it reports
    return f.close_result;
}

static int read_line(std::deque<fake::LineReading>& readings, const char* name, int* CurrState) {
    fake::log_call(name);
    if (readings.empty()) return -1;  // unscripted: the lines cannot be read
    fake::LineReading r = readings.front();
    readings.pop_front();
    // A failed reading is used up too, but leaves the caller's variable unchanged.
    if (r.result == 0) *CurrState = r.state;
    return r.result;
}

int v24GetDSR(v24_port_t*, int* CurrState) { return read_line(fake::v24().dsr, "v24GetDSR", CurrState); }

int v24GetCTS(v24_port_t*, int* CurrState) { return read_line(fake::v24().cts, "v24GetCTS", CurrState); }

}  // extern "C"
