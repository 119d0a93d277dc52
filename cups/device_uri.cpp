/*
 * Turns a quenda: URI into a port and its settings, and a port name back into a URI. Parsing eats
 * the text from the left: scheme, optional empty host, port, then the key=value pairs after the
 * question mark. The link is settled before any pair is read, because baud= is accepted on serial
 * ports only. The first fault ends the parse with a sentence in *why and no partial result.
 */
#include "device_uri.h"

#include <array>
#include <charconv>

namespace quenda::cups {

namespace {

constexpr std::string_view kScheme = "quenda:";
// The message for a refused baud= spells these rates out by hand, so both lists have to change
// together.
constexpr std::array<unsigned, 8> kRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The library picks the link from the name's prefix; anything else it refuses.
// A bare prefix names no port.
std::optional<Link> link_of(std::string_view device) {
    constexpr std::string_view serial = "/dev/ttyS", parallel = "/dev/parport";
    // What follows the prefix is not checked here: /dev/ttyS-receipt counts as serial too.
    if (starts_with(device, serial) && device.size() > serial.size()) return Link::serial;
    if (starts_with(device, parallel) && device.size() > parallel.size()) return Link::parallel;
    return std::nullopt;
}

// The percent sign is outside the accepted set, so an encoded name is refused, not decoded.
bool plain_device_name(std::string_view device) {
    for (char c : device) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    // Dots are accepted in names but not as a step inside the path: /dev/ttyS0/../x passes the
    // loop and is refused here.
    return device.find("/../") == std::string_view::npos && device.find("/./") == std::string_view::npos;
}

// Needs uri.link already set. A key given twice overwrites the earlier value, so the last one
// holds.
bool set_option(DeviceUri& uri, std::string_view key, std::string_view value, std::string* why) {
    if (key == "baud") {
        if (uri.link != Link::serial) {
            *why = "baud= is a setting of serial ports only";
            return false;
        }
        unsigned rate = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
        bool known = false;
        for (unsigned r : kRates) known = known || r == rate;
        // from_chars stops at the first non-digit, hence the test of end: "9600x" yields 9600 with
        // a leftover and is refused. An empty value sets error, and 9601 is missing from the
        // table.
        if (error != std::errc() || end != value.data() + value.size() || !known) {
            *why = "baud=" + std::string(value) +
                   " is not a rate of the printer (1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200)";
            return false;
        }
        uri.baud = rate;
        return true;
    }
    if (key == "model") {
        if (value == "thermal")
            uri.model = 0;
        else if (value == "dot-matrix")
            uri.model = 1;
        else {
            *why = "model=" + std::string(value) + " is neither thermal nor dot-matrix";
            return false;
        }
        return true;
    }
    *why = "unknown setting \"" + std::string(key) + "\" (baud and model are known)";
    return false;
}

}  // namespace

std::optional<DeviceUri> parse_device_uri(std::string_view text, std::string* why) {
    std::string ignored;
    // A caller may pass null; the local string then takes the messages, and the code below can
    // write without testing.
    if (why == nullptr) why = &ignored;
    if (!starts_with(text, kScheme)) {
        *why = "the device URI must begin with quenda:";
        return std::nullopt;
    }
    text.remove_prefix(kScheme.size());
    // quenda:///dev/ttyS0 (an empty host) names the same port as quenda:/dev/ttyS0.
    if (starts_with(text, "//")) {
        text.remove_prefix(2);
        if (!starts_with(text, "/")) {
            *why = "the device URI names no local port (quenda:/dev/ttyS0 or quenda:/dev/parport0)";
            return std::nullopt;
        }
    }
    DeviceUri uri;
    std::string_view query;
    if (auto mark = text.find('?'); mark != std::string_view::npos) {
        query = text.substr(mark + 1);
        text = text.substr(0, mark);
    }
    auto link = link_of(text);
    if (!link || !plain_device_name(text)) {
        *why = "\"" + std::string(text) + "\" is not a port of the printer (/dev/ttyS... or /dev/parport...)";
        return std::nullopt;
    }
    uri.device = std::string(text);
    uri.link = *link;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        // Each round shortens the query, and the last pair empties it. A trailing & is harmless,
        // but && leaves an empty pair, refused below for having no equals sign.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        auto equals = pair.find('=');
        if (equals == std::string_view::npos) {
            *why = "\"" + std::string(pair) + "\" in the device URI has no value (key=value)";
            return std::nullopt;
        }
        if (!set_option(uri, pair.substr(0, equals), pair.substr(equals + 1), why)) return std::nullopt;
    }
    return uri;
}

// Parallel ports get no baud=, which parse_device_uri would refuse: /dev/parport0 gives
// quenda:/dev/parport0, while /dev/ttyS0 gives quenda:/dev/ttyS0?baud=9600.
std::string device_uri_for(std::string_view device) {
    std::string uri = std::string(kScheme) + std::string(device);
    if (link_of(device) == Link::serial) uri += "?baud=9600";
    return uri;
}

}  // namespace quenda::cups
