// The printer's possible ports, found without opening any device: what
// the backend lists when CUPS runs it with no arguments.
#ifndef QUENDA_CUPS_PORT_DISCOVERY_H
#define QUENDA_CUPS_PORT_DISCOVERY_H

#include <string>
#include <vector>

namespace quenda::cups {

struct FoundPort {
    std::string device;  // "/dev/ttyS0", "/dev/ttyS-receipt", "/dev/parport0"
    std::string kind;    // "serial", "USB serial", "parallel"
};

// Under `root` ("/" on a machine; a prepared tree in tests): the serial
// ports that sysfs shows with a UART behind them, the /dev/ttyS* links a
// udev rule made for an adapter, and the parallel ports that ppdev serves.
// In order of kind, then name.
std::vector<FoundPort> find_ports(const std::string& root);

// One line of CUPS's device listing for the port.
std::string discovery_line(const FoundPort& port);

}  // namespace quenda::cups

#endif
