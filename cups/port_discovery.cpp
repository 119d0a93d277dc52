/*
 * Finds candidate ports from directory entries and sysfs attributes, and formats each as a line
 * for CUPS. find_ports makes three scans in a fixed order, each sorted by name. The root goes only
 * into the paths that are read; the ports returned begin with /dev/ whatever the root is.
 */
#include "port_discovery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "device_uri.h"

namespace quenda::cups {

namespace fs = std::filesystem;

namespace {

// A directory that is absent or cannot be read sets error instead of throwing, and simply adds no
// names.
std::vector<std::string> names_beginning(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size()) names.push_back(name);
    }
    // The order is by character, so ttyS10 comes before ttyS2.
    std::sort(names.begin(), names.end());
    return names;
}

// sysfs lists every ttyS the 8250 driver reserved; "type" 0 says no UART
// answered at that address.
bool has_uart(const fs::path& tty) {
    std::ifstream type(tty / "type");
    int value = 0;
    // A type file that is missing or holds no number counts as no UART.
    return static_cast<bool>(type >> value) && value != 0;
}

}  // namespace

std::vector<FoundPort> find_ports(const std::string& root) {
    const fs::path base(root);
    std::vector<FoundPort> ports;
    for (const auto& name : names_beginning(base / "sys/class/tty", "ttyS"))
        if (has_uart(base / "sys/class/tty" / name)) ports.push_back({"/dev/" + name, "serial"});
    std::error_code error;
    // Only links are taken: the kernel's own ttyS nodes are device files, and the sysfs scan above
    // covers those.
    for (const auto& name : names_beginning(base / "dev", "ttyS"))
        if (fs::is_symlink(base / "dev" / name, error)) ports.push_back({"/dev/" + name, "USB serial"});
    for (const auto& name : names_beginning(base / "sys/class/ppdev", "parport"))
        ports.push_back({"/dev/" + name, "parallel"});
    return ports;
}

// The line carries no newline; the caller adds it.
std::string discovery_line(const FoundPort& port) {
    return "direct " + device_uri_for(port.device) + " \"Tarvosa Quenda\" \"Tarvosa Quenda (" + port.kind +
           " " + port.device + ")\" \"MFG:Tarvosa;MDL:Quenda;CMD:Quenda;\" \"\"";
}

}  // namespace quenda::cups
