/*
 * Implements the libieee1284 calls on one shared state that a test scripts beforehand and inspects
 * afterwards. Each call is logged first, then takes its result from that state and adjusts the
 * counts of lists, open ports and claims, so a test can check both the order of calls and that
 * everything was given back.
 */
#include "fake_ieee1284.h"

#include <memory>

namespace fake {
Ieee1284& log_call(const std::string& call);
namespace {

Ieee1284 g_state;
// g_ports owns the ports; g_portv holds the plain pointers that a caller's list points into.
std::vector<std::unique_ptr<parport>> g_ports;
std::vector<parport*> g_portv;
timeval g_previous_timeout{};

std::string name_of(const parport* port) {
    return port != nullptr && port->filename != nullptr ? port->filename : "(null)";
}

}  // namespace

Ieee1284& ieee1284() { return g_state; }

Ieee1284& log_call(const std::string& call) {
    g_state.calls.push_back(call);
    // The hook runs before the caller reads its scripted result, so it can still change the
    // outcome of the very call it is told about.
    if (g_state.on_call) g_state.on_call(call);
    return g_state;
}

void reset_ieee1284() {
    g_state = Ieee1284{};
    g_ports.clear();
    g_portv.clear();
}

}  // namespace fake

using fake::ieee1284;

extern "C" {

int ieee1284_find_ports(struct parport_list* list, int /*flags*/) {
    auto& f = fake::log_call("find_ports");
    // A scripted failure normally leaves the caller's list untouched; with find_ports_fills_list
    // it fills and counts the list, then returns the error.
    if (f.find_ports_result != E1284_OK && !f.find_ports_fills_list) return f.find_ports_result;
    fake::g_ports.clear();
    fake::g_portv.clear();
    for (const char* file : f.port_files) {
        auto port = std::make_unique<parport>();
        port->name = "fake";
        port->filename = file;
        fake::g_portv.push_back(port.get());
        fake::g_ports.push_back(std::move(port));
    }
    list->portc = static_cast<int>(fake::g_portv.size());
    // Valid until the next find_ports that fills a list, or a reset.
    list->portv = fake::g_portv.data();
    ++f.lists_allocated;
    return f.find_ports_result;
}

void ieee1284_free_ports(struct parport_list* list) {
    auto& f = fake::log_call("free_ports");
    // Only the count and the caller's list change; the ports themselves stay alive.
    --f.lists_allocated;
    list->portc = 0;
    list->portv = nullptr;
}

int ieee1284_open(struct parport* port, int flags, int* capabilities) {
    auto& f = fake::log_call("open(" + fake::name_of(port) + "," + std::to_string(flags) + ")");
    if (capabilities != nullptr) *capabilities = 0;
    if (f.open_result == E1284_OK) ++f.ports_open;
    return f.open_result;
}

int ieee1284_claim(struct parport* port) {
    auto& f = fake::log_call("claim(" + fake::name_of(port) + ")");
    if (f.claim_result == E1284_OK) ++f.ports_claimed;
    return f.claim_result;
}

struct timeval* ieee1284_set_timeout(struct parport* port, struct timeval* timeout) {
    auto& f = fake::log_call("set_timeout(" + fake::name_of(port) + ")");
    f.timeout_sec = timeout->tv_sec;
    f.timeout_usec = timeout->tv_usec;
    return &fake::g_previous_timeout;
}

int ieee1284_read_status(struct parport* /*port*/) {
    auto& f = fake::log_call("read_status");
    ++f.status_reads;
    // Scripted statuses are used up in order, then idle_status repeats.
    if (f.statuses.empty()) return f.idle_status;
    int status = f.statuses.front();
    f.statuses.pop_front();
    return status;
}

ssize_t ieee1284_compat_write(struct parport* /*port*/, int flags, const char* buffer, size_t len) {
    auto& f = fake::log_call("compat_write(" + std::to_string(flags) + ")");
    ++f.writes;
    f.written.emplace_back(buffer, len);
    // Writes count from 1: with fail_write_number 2 the second one times out, its bytes already
    // recorded and no entry of write_results used up.
    if (f.writes == f.fail_write_number) return E1284_TIMEDOUT;
    if (!f.write_results.empty()) {
        long result = f.write_results.front();
        f.write_results.pop_front();
        return result;
    }
    return static_cast<ssize_t>(len);
}

void ieee1284_release(struct parport* port) {
    auto& f = fake::log_call("release(" + fake::name_of(port) + ")");
    --f.ports_claimed;
}

int ieee1284_close(struct parport* port) {
    auto& f = fake::log_call("close(" + fake::name_of(port) + ")");
    // A failed close leaves the port counted as open.
    if (f.close_result == E1284_OK) --f.ports_open;
    return f.close_result;
}

}  // extern "C"
