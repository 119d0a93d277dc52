// The machine's printer ports as sysfs describes them: serial ports,
// parallel ports and USB-serial adapters, read from attribute files and
// links only. No device is ever opened.
#ifndef QUENDA_SETUP_SYSFS_PORTS_H
#define QUENDA_SETUP_SYSFS_PORTS_H

#include <filesystem>
#include <string>
#include <vector>

namespace quenda_setup {

enum class PortKind { serial, parallel, usb_serial };

// The USB device an adapter's tty belongs to.
struct UsbDevice {
    std::string vendor_id, product_id;  // four hex digits each, as sysfs gives them
    std::string manufacturer, product;  // empty when the device names none
    std::string serial;                 // the serial number; empty when it has none
    std::string path;                   // its place on the buses, e.g. "1-1.2"
    std::string interface_number;       // the tty's interface, e.g. "00"
    int ttys = 1;                       // ttys on this USB device (two on a dual adapter)
    std::string directory;              // the USB device's directory in sysfs
};

struct Port {
    PortKind kind = PortKind::serial;
    std::string name;    // the kernel's name: "ttyS0", "ttyUSB0", "parport0"
    std::string driver;  // the driver bound to it; empty when none is
    std::string io;      // serial: the I/O port, e.g. "0x3F8"; empty when the driver gives none
    std::string irq;     // serial: the interrupt line
    UsbDevice usb;       // usb_serial only
    // The links in the device directory that point at this port, as full
    // names: "/dev/ttyS-quenda".
    std::vector<std::string> links;
};

// Every serial port with a UART behind it, every parallel port ppdev offers,
// and every USB-serial adapter (ttyUSB*, ttyACM*), in name order. `sysfs` is
// where sysfs is mounted ("/sys"), `dev` the device directory ("/dev").
std::vector<Port> list_ports(const std::filesystem::path& sysfs, const std::filesystem::path& dev);

// The parallel ports the kernel knows but no /dev/parportN serves (ppdev not loaded).
std::vector<std::string> parallel_ports_without_ppdev(const std::filesystem::path& sysfs);

// The port whose name is `name` ("ttyUSB0" or "/dev/ttyUSB0"), or null.
const Port* find_port(const std::vector<Port>& ports, const std::string& name);

// One line that says what the port is, for a person.
std::string describe(const Port& port);

}  // namespace quenda_setup

#endif
