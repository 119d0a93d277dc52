// A sysfs tree and a device directory made of plain files, directories and
// links, laid out as the kernel and udev lay out the real ones. Every device
// node is a FIFO: a program that opened one to read would hang there.
#ifndef QUENDA_TESTS_FAKE_SYSFS_H
#define QUENDA_TESTS_FAKE_SYSFS_H

#include <map>
#include <string>

namespace quenda_test {

class FakeSysfs {
public:
    explicit FakeSysfs(const std::string& root);  // makes ROOT/sys and ROOT/dev

    std::string sysfs() const { return root_ + "/sys"; }
    std::string dev() const { return root_ + "/dev"; }

    // An 8250 port; `uart_type` 0 is a port with no UART behind it.
    void serial_port(const std::string& name, int uart_type, const std::string& io, const std::string& irq);
    // A USB device at `usb_path` ("1-2") with these attributes (idVendor,
    // idProduct, serial, manufacturer, product; an empty value is left out).
    void usb_device(const std::string& usb_path, const std::map<std::string, std::string>& attributes);
    // A tty of that device on `interface` as a usb-serial port (ttyUSB*, with
    // `driver` on the port) or a CDC-ACM one (ttyACM*, the driver on the interface).
    void usb_tty(const std::string& usb_path, int interface, const std::string& name,
                 const std::string& driver);
    void ppdev_port(const std::string& name);
    void parport_without_ppdev(const std::string& name);
    // A tty that is no port: a virtual console.
    void virtual_console(const std::string& name);
    // A link in the device directory, as udev makes them (relative).
    void dev_link(const std::string& link, const std::string& target);

private:
    std::string root_;
    void attribute(const std::string& dir, const std::string& name, const std::string& value) const;
    void class_entry(const std::string& cls, const std::string& name, const std::string& device_dir) const;
    void node(const std::string& name) const;
};

}  // namespace quenda_test

#endif
