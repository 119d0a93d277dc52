// Which Host and Origin headers the web front accepts: its own names only, so
// that a page of another site can change nothing (its Origin differs) and a
// name of another site resolved to this machine (DNS rebinding) gets nothing
// (its Host differs).
#pragma once

#include <string>
#include <string_view>

namespace quenda::vprinter {

class WebOrigin {
public:
    // The address the server is bound to, as given ("127.0.0.1", "::1",
    // "0.0.0.0", "192.0.2.7"), and its port.
    WebOrigin(std::string address, int port);

    // A Host header naming this server: its address, or for a loopback
    // address localhost too, or for a wildcard address (0.0.0.0, ::) any
    // address literal and this machine's name; with the port.
    bool host_allowed(std::string_view host) const;
    // No Origin (a plain navigation or an image) or one naming this server
    // as the Host header does.
    bool origin_allowed(std::string_view origin, std::string_view host) const;
    // "127.0.0.1:8631", "[::1]:8631": the address and port as a URL has them.
    std::string authority() const;

private:
    std::string address_;
    int port_;
};

}  // namespace quenda::vprinter
