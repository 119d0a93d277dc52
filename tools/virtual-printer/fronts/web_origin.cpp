/*
 * Decides whether a request's Host and Origin headers name this server, comparing text with the
 * bound address and port and resolving nothing. host_allowed takes the port off, then tries the
 * bound address, localhost and, for a wildcard address, address literals and the machine's name.
 * origin_allowed builds on it and ties the Origin to that same Host.
 */
#include "web_origin.h"

#include <unistd.h>

#include <climits>

namespace quenda::vprinter {
namespace {

bool is_ipv6(std::string_view address) { return address.find(':') != std::string_view::npos; }

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_hex_digit(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Four dotted decimal numbers, or a bracketed IPv6 literal: a name no DNS
// answer can stand for.
bool address_literal(std::string_view name) {
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        for (char c : name.substr(1, name.size() - 2))
            if (!ascii_hex_digit(c) && c != ':' && c != '.') return false;
        return true;
    }
    int dots = 0;
    bool digit_before = false;
    for (char c : name) {
        if (c == '.') {
            if (!digit_before) return false;
            ++dots;
            digit_before = false;
        } else if (ascii_digit(c)) {
            digit_before = true;
        } else {
            return false;
        }
    }
    // The last test refuses a trailing dot: "1.2.3." has three dots but no digit after the third.
    return dots == 3 && digit_before;
}

bool same_ascii_case_blind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string machine_name() {
    char name[HOST_NAME_MAX + 1] = {0};
    // One byte is held back so that the zero-filled buffer stays terminated even if the name is
    // cut short.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

WebOrigin::WebOrigin(std::string address, int port) : address_(std::move(address)), port_(port) {}

std::string WebOrigin::authority() const {
    const std::string host = is_ipv6(address_) ? "[" + address_ + "]" : address_;
    return host + ":" + std::to_string(port_);
}

bool WebOrigin::host_allowed(std::string_view host) const {
    const std::string port = ":" + std::to_string(port_);
    // The length test keeps the subtraction from wrapping and refuses a Host with no name; with
    // port 8631, "localhost:8631" leaves "localhost".
    if (host.size() <= port.size() || host.substr(host.size() - port.size()) != port) return false;
    const std::string_view name = host.substr(0, host.size() - port.size());
    const std::string own = is_ipv6(address_) ? "[" + address_ + "]" : address_;
    if (name == own) return true;
    const bool loopback = address_ == "::1" || address_.rfind("127.", 0) == 0;
    const bool wildcard = address_ == "0.0.0.0" || address_ == "::";
    if ((loopback || wildcard) && same_ascii_case_blind(name, "localhost")) return true;
    if (wildcard) {
        if (address_literal(name)) return true;
        const std::string machine = machine_name();
        return !machine.empty() && same_ascii_case_blind(name, machine);
    }
    return false;
}

bool WebOrigin::origin_allowed(std::string_view origin, std::string_view host) const {
    // Returns before the host is looked at, so a caller must check host_allowed separately.
    if (origin.empty()) return true;
    constexpr std::string_view scheme = "http://";
    // The Origin must match the Host sent, not merely another accepted name: localhost is refused
    // when the Host gives the numeric loopback address.
    return origin.substr(0, scheme.size()) == scheme && host_allowed(host) &&
           same_ascii_case_blind(origin.substr(scheme.size()), host);
}

}  // namespace quenda::vprinter
