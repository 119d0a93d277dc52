// The udev rule that gives a USB-serial adapter a name the library opens
// (/dev/ttyS...): on the tty subsystem, matched by the adapter's vendor,
// product and serial number, or by its place on the USB buses when it has
// no serial number. A rule on SUBSYSTEM=="usb" would name the USB device
// node, which no one can print on.
#ifndef QUENDA_SETUP_UDEV_RULE_H
#define QUENDA_SETUP_UDEV_RULE_H

#include <string>

#include "sysfs_ports.h"

namespace quenda_setup {

struct RuleRequest {
    std::string link = "ttyS-quenda";  // the name under /dev
    std::string group = "dialout";
    std::string mode = "0660";
};

struct Rule {
    std::string text;   // comment lines and the rule, each ending in a line end
    std::string error;  // why there is no rule; empty when there is one
};

Rule udev_rule(const Port& port, const RuleRequest& request);

// The file under /etc/udev/rules.d the rule is installed as: sorted after
// 60-serial.rules, which sets the ID_USB_* values the rule may use.
std::string rule_file_name(const std::string& link);

}  // namespace quenda_setup

#endif
