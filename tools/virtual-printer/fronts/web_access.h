// Who may see the live view: only whoever holds the secret of its URL, as
// only its user (or root) may use the control socket. The secret comes once
// in the URL the printer prints (`/?token=SECRET`); the answer hands it back
// as a cookie no script can read and no other site's request carries, so the
// page's own pictures, events and changes carry it from then on.
#pragma once

#include <string>
#include <string_view>

namespace quenda::vprinter {

class WebAccess {
public:
    WebAccess();  // a new random secret
    explicit WebAccess(std::string secret);

    // The cookie is named after the port ("quenda_live_8631"): a browser
    // keeps one set of cookies for every port of a host, and the live view
    // of another printer on this machine must not replace this one's.
    void serve_on_port(int port);

    const std::string& secret() const { return secret_; }
    // The request's query string ("token=..."; may be empty) and its Cookie
    // header: does it carry the secret?
    bool admits(std::string_view query, std::string_view cookie_header) const;
    // Whether the query itself carries it: the answer then sets the cookie.
    bool query_admits(std::string_view query) const;
    // The Set-Cookie header's value.
    std::string cookie() const;
    // The short page a request without the secret gets with its 403.
    static std::string refusal_page();

private:
    bool matches(std::string_view candidate) const;
    std::string secret_;
    std::string cookie_name_ = "quenda_live";
};

// 32 hexadecimal digits from the kernel's random source.
std::string random_hex_token();

}  // namespace quenda::vprinter
