/*
 * Builds under one root the directories, attribute files and symbolic links that a program finds
 * when it looks up serial, USB and parallel ports in sysfs, plus a matching device directory.
 * serial_port and usb_tty create the device's real directory first, then the driver and class
 * links around it, and last its node in dev(). That order matters, since relative link targets are
 * computed between directories that exist by then. Links are not replaced: making the same port
 * twice throws a filesystem_error.
 */
#include "fake_sysfs.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace quenda_test {
namespace fs = std::filesystem;

namespace {
const std::string kHost = "devices/pci0000:00/0000:00:04.0/usb1";
}

FakeSysfs::FakeSysfs(const std::string& root) : root_(root) {
    fs::create_directories(sysfs() + "/class/tty");
    fs::create_directories(dev());
}

void FakeSysfs::attribute(const std::string& dir, const std::string& name, const std::string& value) const {
    fs::create_directories(sysfs() + "/" + dir);
    std::ofstream(sysfs() + "/" + dir + "/" + name) << value << "\n";
}

// /sys/class/CLASS/NAME -> the device's class directory, whose "device" is the device.
void FakeSysfs::class_entry(const std::string& cls, const std::string& name,
                            const std::string& device_dir) const {
    const std::string class_dir = device_dir + "/" + cls + "/" + name;
    fs::create_directories(sysfs() + "/" + class_dir);
    // From a class directory such as DEVICE/tty/ttyS0 the relative path is ../.., so the link
    // holds wherever the root lies.
    fs::create_directory_symlink(fs::relative(sysfs() + "/" + device_dir, sysfs() + "/" + class_dir),
                                 sysfs() + "/" + class_dir + "/device");
    fs::create_directories(sysfs() + "/class/" + cls);
    // The link sits in class/CLASS, two levels below sysfs(), so ../../ leads back there before
    // the path goes down again.
    fs::create_directory_symlink("../../" + class_dir, sysfs() + "/class/" + cls + "/" + name);
}

void FakeSysfs::node(const std::string& name) const { mkfifo((dev() + "/" + name).c_str(), 0660); }

static void bind_driver(const std::string& sysfs, const std::string& device_dir, const std::string& bus,
                        const std::string& driver) {
    const std::string driver_dir = "bus/" + bus + "/drivers/" + driver;
    fs::create_directories(sysfs + "/" + driver_dir);
    fs::create_directory_symlink(fs::relative(sysfs + "/" + driver_dir, sysfs + "/" + device_dir),
                                 sysfs + "/" + device_dir + "/driver");
}

void FakeSysfs::serial_port(const std::string& name, int uart_type, const std::string& io,
                            const std::string& irq) {
    // For "ttyS0" the part after four characters is "0", which gives 00:00; a name shorter than
    // four characters makes substr throw.
    const std::string device = "devices/pnp0/00:0" + name.substr(4);
    fs::create_directories(sysfs() + "/" + device);
    bind_driver(sysfs(), device, "pnp", "serial");
    class_entry("tty", name, device);
    const std::string tty = device + "/tty/" + name;
    attribute(tty, "type", std::to_string(uart_type));
    attribute(tty, "port", io);
    attribute(tty, "irq", irq);
    node(name);
}

void FakeSysfs::usb_device(const std::string& usb_path,
                           const std::map<std::string, std::string>& attributes) {
    for (const auto& [name, value] : attributes)
        if (!value.empty()) attribute(kHost + "/" + usb_path, name, value);
}

void FakeSysfs::usb_tty(const std::string& usb_path, int interface, const std::string& name,
                        const std::string& driver) {
    // Path "1-2" and interface 0 give 1-2/1-2:1.0 below the host, with "00" as bInterfaceNumber;
    // the fixed leading zero gives two digits for interfaces 0 to 9.
    const std::string iface = kHost + "/" + usb_path + "/" + usb_path + ":1." + std::to_string(interface);
    attribute(iface, "bInterfaceNumber", "0" + std::to_string(interface));
    if (name.rfind("ttyACM", 0) == 0) {
        bind_driver(sysfs(), iface, "usb", driver);
        class_entry("tty", name, iface);
    } else {
        // Here the port has a directory of its own between interface and tty, and both the driver
        // link and the class entry's "device" refer to it.
        const std::string port = iface + "/" + name;
        fs::create_directories(sysfs() + "/" + port);
        bind_driver(sysfs(), port, "usb-serial", driver);
        class_entry("tty", name, port);
    }
    node(name);
}

void FakeSysfs::ppdev_port(const std::string& name) {
    fs::create_directories(sysfs() + "/devices/virtual/ppdev/" + name);
    fs::create_directories(sysfs() + "/class/ppdev");
    fs::create_directory_symlink("../../devices/virtual/ppdev/" + name, sysfs() + "/class/ppdev/" + name);
    parport_without_ppdev(name);
    node(name);
}

void FakeSysfs::parport_without_ppdev(const std::string& name) {
    fs::create_directories(sysfs() + "/devices/platform/parport_pc.956/" + name);
    fs::create_directories(sysfs() + "/bus/parport/devices");
    fs::create_directory_symlink("../../../devices/platform/parport_pc.956/" + name,
                                 sysfs() + "/bus/parport/devices/" + name);
}

void FakeSysfs::virtual_console(const std::string& name) {
    fs::create_directories(sysfs() + "/devices/virtual/tty/" + name);
    // No "device" link and no driver are made here, which sets a console apart from the serial and
    // USB ttys.
    fs::create_directory_symlink("../../devices/virtual/tty/" + name, sysfs() + "/class/tty/" + name);
    node(name);
}

void FakeSysfs::dev_link(const std::string& link, const std::string& target) {
    // The target is stored as given and resolves from the link's own directory, which must exist
    // already.
    fs::create_symlink(target, dev() + "/" + link);
}

}  // namespace quenda_test
