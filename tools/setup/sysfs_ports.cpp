/*
 * Finds the machine's ports by reading sysfs, without opening a device. list_ports() takes ttys
 * from class/tty and parallel ports from class/ppdev, follows a tty's device link into the real
 * device tree for its driver and USB adapter, and searches the device directory for links that
 * lead to the port. The helpers turn a missing or unreadable file into an empty value, so such
 * entries are skipped or described with less. find_port() and describe() then work on the finished
 * list. Both directories are parameters, so a tree built elsewhere can be read the same way.
 */
#include "sysfs_ports.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>

namespace quenda_setup {
namespace fs = std::filesystem;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "ttyS" followed by digits, and so on: the kernel's own numbered names.
bool numbered(const std::string& name, const std::string& stem) {
    // At least one digit is needed and nothing else may follow: "ttyS0" passes, while "ttyS" and
    // "ttyS-quenda" do not, so a link with a name of that kind is not taken for a port.
    return name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
           std::all_of(name.begin() + static_cast<long>(stem.size()), name.end(), is_digit);
}

// The first line of an attribute file, without its line end; empty when it cannot be read.
std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::string driver_of(const fs::path& device) {
    std::error_code error;
    // In sysfs `driver` is a link to the driver's directory, whose last part is the name: a target
    // ending in drivers/ftdi_sio gives "ftdi_sio".
    const fs::path target = fs::read_symlink(device / "driver", error);
    return error ? std::string() : target.filename().string();
}

// Whether the file is there; an unreadable directory counts as not.
bool has_file(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Entries under class/ are reached through links, and walking up with parent_path() finds the
// parent devices only on the resolved path.
fs::path canonical_or_empty(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::canonical(path, error);
    return error ? fs::path() : result;
}

// Walks up from the tty's device to the USB device that holds it: the first
// directory with a vendor and product id. The interface is met on the way.
bool find_usb_device(const fs::path& device, const fs::path& sysfs_root, UsbDevice& usb) {
    // Both paths are canonical, so the comparison with the root holds; the root_path() test ends a
    // walk that parent_path() could not take further. From .../1-2/1-2:1.0/ttyUSB0 the interface
    // number comes from 1-2:1.0 and the ids from 1-2, which becomes `usb.path`.
    for (fs::path dir = device; !dir.empty() && dir != sysfs_root && dir != dir.root_path();
         dir = dir.parent_path()) {
        if (usb.interface_number.empty() && has_file(dir / "bInterfaceNumber"))
            usb.interface_number = attribute(dir / "bInterfaceNumber");
        if (has_file(dir / "idVendor") && has_file(dir / "idProduct")) {
            usb.vendor_id = attribute(dir / "idVendor");
            usb.product_id = attribute(dir / "idProduct");
            usb.manufacturer = attribute(dir / "manufacturer");
            usb.product = attribute(dir / "product");
            usb.serial = attribute(dir / "serial");
            usb.path = dir.filename().string();
            usb.directory = dir.string();
            return true;
        }
    }
    return false;
}

// The links directly in `dev` whose name begins with one of the library's
// prefixes, pointing at `dev`/`name`.
std::vector<std::string> links_to(const fs::path& dev, const std::string& name) {
    std::vector<std::string> links;
    std::error_code error;
    // Paths are compared as text, so a link whose target is unplugged still matches, and a link to
    // another link is not followed to its end.
    const fs::path port = (dev / name).lexically_normal();
    for (const auto& entry : fs::directory_iterator(dev, error)) {
        const std::string link = entry.path().filename().string();
        if (link.rfind("ttyS", 0) != 0 && link.rfind("parport", 0) != 0) continue;
        if (!entry.is_symlink(error)) continue;
        fs::path target = fs::read_symlink(entry.path(), error);
        if (error) continue;
        // An absolute name is one under /dev, wherever the device directory is.
        if (target.is_relative())
            target = dev / target;
        else if (target.string().rfind("/dev/", 0) == 0)
            target = dev / target.string().substr(5);
        // With `dev` as /tmp/dev, the targets "ttyUSB0" and "/dev/ttyUSB0" both arrive here as
        // /tmp/dev/ttyUSB0. The link is still reported under /dev.
        if (target.lexically_normal() == port) links.push_back("/dev/" + link);
    }
    std::sort(links.begin(), links.end());
    return links;
}

// A directory that cannot be read gives no names. Sorting makes the order repeatable, but it goes
// by text: ttyS10 comes before ttyS2.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<Port> list_ports(const fs::path& sysfs, const fs::path& dev) {
    std::vector<Port> ports;
    const fs::path sysfs_root = canonical_or_empty(sysfs);
    const fs::path ttys = sysfs / "class" / "tty";
    std::map<std::string, int> ttys_per_usb_device;
    for (const std::string& name : names_in(ttys)) {
        Port port;
        port.name = name;
        const fs::path device = canonical_or_empty(ttys / name / "device");
        if (numbered(name, "ttyS")) {
            // The 8250 driver makes every ttyS it may serve; type 0 is "no UART here".
            const std::string type = attribute(ttys / name / "type");
            // An unreadable type is treated like 0, so the entry is left out.
            if (type.empty() || type == "0") continue;
            port.kind = PortKind::serial;
            port.io = attribute(ttys / name / "port");
            port.irq = attribute(ttys / name / "irq");
            if (!device.empty()) port.driver = driver_of(device);
        } else if (numbered(name, "ttyUSB") || numbered(name, "ttyACM")) {
            if (device.empty() || !find_usb_device(device, sysfs_root, port.usb)) continue;
            port.kind = PortKind::usb_serial;
            port.driver = driver_of(device);
            // Counted by the adapter's sysfs directory, which tells two adapters apart even when
            // neither has a serial number.
            ++ttys_per_usb_device[port.usb.directory];
        } else {
            continue;
        }
        port.links = links_to(dev, name);
        ports.push_back(port);
    }
    // A second pass, because an adapter's count is complete only after the last tty has been seen.
    // Both ttys of a two-port adapter get 2 here.
    for (Port& port : ports)
        if (port.kind == PortKind::usb_serial) port.usb.ttys = ttys_per_usb_device[port.usb.directory];
    for (const std::string& name : names_in(sysfs / "class" / "ppdev")) {
        if (!numbered(name, "parport")) continue;
        Port port;
        port.kind = PortKind::parallel;
        port.name = name;
        port.links = links_to(dev, name);
        ports.push_back(port);
    }
    return ports;
}

std::vector<std::string> parallel_ports_without_ppdev(const fs::path& sysfs) {
    std::vector<std::string> missing;
    // The parport bus lists the ports the kernel knows, class/ppdev those that have a device node;
    // a name in the first but not in the second is returned.
    const std::vector<std::string> served = names_in(sysfs / "class" / "ppdev");
    for (const std::string& name : names_in(sysfs / "bus" / "parport" / "devices"))
        if (numbered(name, "parport") && std::find(served.begin(), served.end(), name) == served.end())
            missing.push_back(name);
    return missing;
}

// The result points into `ports` and lasts only as long as that vector is unchanged; it is null
// when nothing matches. Links are not searched, so "ttyS-quenda" finds nothing even when it leads
// to a listed port.
const Port* find_port(const std::vector<Port>& ports, const std::string& name) {
    const std::string bare = name.rfind("/dev/", 0) == 0 ? name.substr(5) : name;
    for (const Port& port : ports)
        if (port.name == bare) return &port;
    return nullptr;
}

std::string describe(const Port& port) {
    std::string line = "/dev/" + port.name + ": ";
    switch (port.kind) {
        case PortKind::serial:
            line += "serial port";
            if (!port.io.empty()) line += ", I/O " + port.io;
            if (!port.irq.empty()) line += ", IRQ " + port.irq;
            break;
        case PortKind::parallel: line += "parallel port"; break;
        case PortKind::usb_serial: {
            const UsbDevice& usb = port.usb;
            line += "USB-serial adapter " + usb.vendor_id + ":" + usb.product_id;
            std::string name = usb.manufacturer;
            if (!usb.product.empty()) name += (name.empty() ? "" : " ") + usb.product;
            if (!name.empty()) line += " (" + name + ")";
            line += usb.serial.empty() ? ", no serial number" : ", serial number " + usb.serial;
            line += ", USB path " + usb.path;
            // The interface number is what tells the ttys of one adapter apart, so it is left out
            // when there is only one.
            if (usb.ttys > 1) line += ", interface " + usb.interface_number;
            break;
        }
    }
    if (!port.driver.empty()) line += ", driver " + port.driver;
    if (!port.links.empty()) {
        line += ", linked from";
        for (const std::string& link : port.links) line += " " + link;
    }
    return line;
}

}  // namespace quenda_setup
