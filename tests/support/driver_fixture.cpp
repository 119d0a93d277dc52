/*
 * Puts the library's globals and the fakes into a known state around each test, and gives tests
 * one view of whichever fake link they opened. The open functions set parallel_, and written(),
 * wire() and fail_write() follow it, so a port must be opened before these are used for it.
 */
#include "driver_fixture.h"

#include <csignal>

#include "c_text.h"
#include "port_holdings.h"
#include "signal_cleanup.h"

namespace quenda_test {

void reset_library() {
    fake::reset_v24();
    fake::reset_ieee1284();
    fake::reset_clock();
    Tarv_PrinterState = 0;
    Tarv_PrinterModel = 0;
    Tarv_WaitForPrinter = 0;
    Tarv_BarWidth = 1;
    Tarv_PortType = 0;
    Tarv_SerPort = nullptr;
    Tarv_SerBaudRate = 13;
    Tarv_ParPorts.portc = 0;
    Tarv_ParPorts.portv = nullptr;
    Tarv_ParPortIndex = 0;
    quenda::g_serial_held = 0;
    quenda::g_parallel_holding = quenda::kParNothing;
    quenda::g_cleanup_in_force = 0;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

namespace {

void (*disposition(int sig))(int) {
    // With a null new action, sigaction only reports the current one and changes nothing.
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

}  // namespace

bool default_dispositions() { return disposition(SIGINT) == SIG_DFL && disposition(SIGTERM) == SIG_DFL; }

bool cleanup_installed() {
    void (*on_int)(int) = disposition(SIGINT);
    return on_int != SIG_DFL && on_int != SIG_IGN && on_int == disposition(SIGTERM);
}

void DriverTest::open_serial() {
    parallel_ = false;
    ASSERT_EQ(1, IniciaPorta(c_text("/dev/ttyS0")));
    // Opening leaves its own records in the fake; clearing them lets a test count from its first
    // action.
    fake::v24().calls.clear();
    fake::v24().written.clear();
    fake::v24().writes = 0;
}

void DriverTest::open_parallel() {
    parallel_ = true;
    ASSERT_EQ(1, IniciaPorta(c_text("/dev/parport0")));
    fake::ieee1284().calls.clear();
    fake::ieee1284().written.clear();
    fake::ieee1284().writes = 0;
    fake::ieee1284().status_reads = 0;
}

const std::vector<std::string>& DriverTest::written() const {
    return parallel_ ? fake::ieee1284().written : fake::v24().written;
}

void DriverTest::fail_write(int k) {
    if (parallel_) {
        // The fake counts from its last reset, so k is added to the writes already made: after 3
        // writes, k = 1 makes the 4th fail.
        fake::ieee1284().fail_write_number = fake::ieee1284().writes + k;
    } else {
        fake::v24().fail_write_number = fake::v24().writes + k;
    }
}

std::string DriverTest::wire() const {
    std::string out;
    for (const auto& piece : written()) out += piece;
    return out;
}

}  // namespace quenda_test
