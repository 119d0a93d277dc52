#include "signal_cleanup.h"

#include <csignal>
#include <cstdlib>

#include "port_links.h"

namespace quenda {
namespace {

void mySignalHandler(int /*reason*/) {
    const LinkOperations* link = chosen_link();
    if (link != nullptr) link->release();
    // The normal exit path on purpose: exit handlers and buffered output of
    // the interrupted program still run.
    std::exit(kInterruptedExitStatus);
}

}  // namespace

void installSignalhandler() {
    std::signal(SIGINT, mySignalHandler);
    std::signal(SIGTERM, mySignalHandler);
}

void uninstallSignalhandler() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace quenda
