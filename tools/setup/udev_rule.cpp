/*
 * Turns a USB-serial port and a wanted link, group and mode into the text of a udev rule, or into
 * the reason there is none. The port's kind is checked first, then the request, then what sysfs
 * said about the adapter. Text is built only from strings that passed a check, because nothing is
 * escaped when they go between the rule's double quotes. A Rule comes back with either its text or
 * its error filled, not both.
 */
#include "udev_rule.h"

#include <algorithm>

namespace quenda_setup {
namespace {

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A value udev takes literally between double quotes: printable ASCII with
// none of the quote, the escape, or the characters of a glob pattern.
bool literal_in_rule(const std::string& value) {
    // The empty test is needed because all_of is true for an empty string, and an empty value
    // would identify no adapter.
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return c >= ' ' && c <= '~' && std::string("\"\\*?[]|").find(c) == std::string::npos;
    });
}

bool plain_name(const std::string& value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return is_alnum(c) || c == '-' || c == '_' || c == '.';
    });
}

std::string check_request(const RuleRequest& request) {
    const std::string& link = request.link;
    // The size test turns down a bare "ttyS", and also keeps the digit test below from passing on
    // nothing.
    if (link.rfind("ttyS", 0) != 0 || link.size() == 4 || !plain_name(link))
        return "the link must be named ttyS followed by letters, digits, '-', '_' or '.' (the library opens "
               "only /dev/ttyS... and /dev/parport... names), not \"" +
               link + "\"";
    // "ttyS7" is refused here, while "ttyS7a" and "ttyS-quenda" pass.
    if (std::all_of(link.begin() + 4, link.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "/dev/" + link +
               " is a name of the kernel's own serial ports: choose another, such as ttyS-quenda";
    if (!plain_name(request.group) || (request.group[0] >= '0' && request.group[0] <= '9'))
        return "\"" + request.group + "\" is not a group name";
    // The leading 0 rules out the setuid, setgid and sticky bits: "0660" passes, "660" and "1660"
    // do not.
    if (request.mode.size() != 4 || request.mode[0] != '0' ||
        !std::all_of(request.mode.begin(), request.mode.end(), [](char c) { return c >= '0' && c <= '7'; }))
        return "the mode must be four octal digits such as 0660, not \"" + request.mode + "\"";
    return {};
}

}  // namespace

Rule udev_rule(const Port& port, const RuleRequest& request) {
    if (port.kind != PortKind::usb_serial)
        return {{},
                "/dev/" + port.name + " is not a USB-serial adapter: the library opens it by its own name"};
    if (std::string why = check_request(request); !why.empty()) return {{}, why};
    const UsbDevice& usb = port.usb;
    if (!literal_in_rule(usb.vendor_id) || !literal_in_rule(usb.product_id) || !literal_in_rule(usb.path))
        return {{}, "sysfs gives /dev/" + port.name + " no usable vendor, product or USB path"};

    std::string text =
        "# /dev/" + request.link + " for the USB-serial adapter " + usb.vendor_id + ":" + usb.product_id;
    std::string match = "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"" + usb.vendor_id +
                        "\", ATTRS{idProduct}==\"" + usb.product_id + "\"";
    // A serial number that is empty or holds a character such as '*' fails this test, and the rule
    // is then tied to the USB port.
    if (literal_in_rule(usb.serial)) {
        text += ", serial number " + usb.serial + ", on any USB port.\n";
        match += ", ATTRS{serial}==\"" + usb.serial + "\"";
    } else {
        // No serial number to tell two such adapters apart: the USB port it is in.
        text += (usb.serial.empty() ? ", which has no serial number"
                                    : ", whose serial number udev cannot match") +
                std::string(", in USB port ") + usb.path + " only.\n";
        match += ", KERNELS==\"" + usb.path + "\"";
    }
    // Both ttys of a dual adapter share the USB device: the interface tells them apart.
    if (usb.ttys > 1 && literal_in_rule(usb.interface_number))
        match += ", ENV{ID_USB_INTERFACE_NUM}==\"" + usb.interface_number + "\"";
    text += "# Written by quenda-setup.\n";
    // The == terms select the device and these assign to it. SYMLINK takes += so that links given
    // by other rules stay.
    text += match + ", SYMLINK+=\"" + request.link + "\", GROUP=\"" + request.group + "\", MODE=\"" +
            request.mode + "\"\n";
    return {text, {}};
}

// The link is used as it stands, so it should be one udev_rule has accepted. "ttyS-quenda" gives
// "99-quenda-ttyS-quenda.rules".
std::string rule_file_name(const std::string& link) { return "99-quenda-" + link + ".rules"; }

}  // namespace quenda_setup
