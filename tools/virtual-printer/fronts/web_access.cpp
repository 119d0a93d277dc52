/*
 * Decides whether a request carries the secret, and makes the cookie that carries it on later
 * requests. One parser takes the value out of both the query string and the Cookie header, and one
 * comparison judges it against the secret. The cookie's name is shared by the side that writes it
 * and the side that looks for it, so the port must be set before the first cookie goes out.
 */
#include "web_access.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "retry_on_eintr.h"

namespace quenda::vprinter {
namespace {

constexpr std::string_view kQueryName = "token";

// The value of `name` in a list of "name=value" separated by `separator`
// (and spaces, for cookies); empty when it is not there.
std::string_view find_value(std::string_view list, std::string_view name, char separator) {
    // With ';', "a=1; token=ab" gives "a=1", then " token=ab", whose space is stripped, and so
    // "ab". The result points into the caller's text.
    while (!list.empty()) {
        const std::size_t end = list.find(separator);
        std::string_view item = list.substr(0, end);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        if (item.size() > name.size() && item.substr(0, name.size()) == name && item[name.size()] == '=')
            return item.substr(name.size() + 1);
        // Without this stop, npos + 1 would wrap to 0 and the last item would be read forever.
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace

std::string random_hex_token() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // The kernel may give fewer bytes than asked, so each round fills only the rest.
        const ssize_t n = retry_on_eintr([&] { return getrandom(bytes + got, sizeof bytes - got, 0); });
        if (n <= 0) std::abort();  // no randomness: no secret worth the name
        got += static_cast<std::size_t>(n);
    }
    std::string token;
    for (unsigned char b : bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        // High half first: 0x3f becomes "3f".
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

WebAccess::WebAccess() : secret_(random_hex_token()) {}
WebAccess::WebAccess(std::string secret) : secret_(std::move(secret)) {}

void WebAccess::serve_on_port(int port) { cookie_name_ = "quenda_live_" + std::to_string(port); }

// In a time that does not depend on where the first wrong digit is.
bool WebAccess::matches(std::string_view candidate) const {
    // A missing value arrives here as empty, so an empty secret must match nothing.
    if (candidate.size() != secret_.size() || secret_.empty()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < secret_.size(); ++i)
        differ |= static_cast<unsigned char>(candidate[i] ^ secret_[i]);
    return differ == 0;
}

bool WebAccess::query_admits(std::string_view query) const {
    return matches(find_value(query, kQueryName, '&'));
}

bool WebAccess::admits(std::string_view query, std::string_view cookie_header) const {
    return query_admits(query) || matches(find_value(cookie_header, cookie_name_, ';'));
}

std::string WebAccess::cookie() const {
    return cookie_name_ + "=" + secret_ + "; Path=/; HttpOnly; SameSite=Strict";
}

std::string WebAccess::refusal_page() {
    return "<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Private live view</title>\n"
           "<h1>This live view is private</h1>\n"
           "<p>Open it with the address quenda-virtual-printer printed when it started, "
           "<code>the live view is at http://&hellip;/?token=&hellip;</code>. The address holds a secret; "
           "this browser then keeps it in a cookie.</p>\n";
}

}  // namespace quenda::vprinter
