#include "signal_cleanup.h"

#include <csignal>
#include <cstdlib>

#include "port_links.h"

namespace quenda {

volatile sig_atomic_t g_cleanup_in_force = 0;

namespace {

void (*volatile g_forget_on_interrupt)() = nullptr;

void mySignalHandler(int /*reason*/) {
    // Both signals stay blocked while this runs (see installSignalhandler),
    // so a second one cannot release the port again or enter exit() twice.
    const LinkOperations* link = chosen_link();
    if (link != nullptr) link->release();
    void (*const forget)() = g_forget_on_interrupt;
    if (forget != nullptr) forget();
    // The normal exit path on purpose: exit handlers and buffered output of
    // the interrupted program still run.
    std::exit(kInterruptedExitStatus);
}

void set_disposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;  // as signal() sets it
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

void installSignalhandler() {
    set_disposition(mySignalHandler);
    g_cleanup_in_force = 1;
}

void forget_on_interrupt(void (*forget)()) { g_forget_on_interrupt = forget; }

void uninstallSignalhandler() {
    // Dispositions that the library never set are the program's own.
    if (g_cleanup_in_force == 0) return;
    g_cleanup_in_force = 0;
    set_disposition(SIG_DFL);
}

}  // namespace quenda
