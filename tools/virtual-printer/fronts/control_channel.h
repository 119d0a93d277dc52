// The control channel: state changes for a running virtual printer
// ("drawer=open"), sent by `quenda-virtual-printer set` over a local socket.
// One request per line, one reply line each:
//   set KEY=VALUE   ->  ok  |  error: WHY
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "event_loop.h"
#include "printer_link.h"

namespace quenda::vprinter {

// The environment variable that tells a program run on the printer (and a
// `set` it starts) where the control socket is.
inline constexpr const char* kControlSocketEnv = "QUENDA_VP_CONTROL";

// Turns the bytes of one control connection into state changes and replies.
class ControlSession {
public:
    explicit ControlSession(PrinterLink& printer) : printer_(printer) {}
    // Takes what arrived; returns the replies to the lines it completed.
    std::string receive(const char* data, std::size_t count);

private:
    std::string answer(const std::string& line);

    PrinterLink& printer_;
    std::string pending_;
};

// A control client on the fronts' event loop. `before_answer`, when given,
// runs before its answers go out.
Clients::MakeSession control_sessions(PrinterLink& printer, std::function<void()> before_answer = {});

// Sends each assignment to the printer at `path`. True when every one was
// accepted; `report` gets one line per refusal, or why nothing was sent.
// With `answer_seconds`, a printer that takes longer to answer counts as
// having hung up (0: it is waited for).
bool send_assignments(const std::string& path, const std::vector<std::string>& assignments,
                      std::string* report, int answer_seconds = 0);

}  // namespace quenda::vprinter
