// quenda-setup's reading of sysfs, its udev rules and its verdict on who
// may open a port, on a fake sysfs tree; the program itself writing a rule.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "fake_sysfs.h"
#include "port_access.h"
#include "programs.h"
#include "sysfs_ports.h"
#include "udev_rule.h"

using namespace quenda_setup;

namespace {

// One machine with one of each kind of port, and a few things that are none.
struct Machine {
    // Members are built in the order they are declared, and the tree takes its root from
    // scratch.path(). The scratch directory must therefore stay the first member; it is also
    // destroyed last.
    quenda_test::ScratchDirectory scratch;
    quenda_test::FakeSysfs tree{scratch.path()};
    Machine() {
        // The second argument is what separates the two built-in ports: with 4 the port is listed,
        // with 0 list_ports must leave it out, although both have an I/O address and an IRQ.
        tree.serial_port("ttyS0", 4, "0x3F8", "4");
        tree.serial_port("ttyS1", 0, "0x2F8", "3");  // no UART there
        // A tty that is no serial port; the exact list in the first test fails if it is taken for
        // one.
        tree.virtual_console("tty1");
        tree.usb_device("1-1", {{"idVendor", "0403"},
                                {"idProduct", "6001"},
                                {"serial", "A9K3QX1B"},
                                {"manufacturer", "FTDI"},
                                {"product", "FT232R USB UART"}});
        tree.usb_tty("1-1", 0, "ttyUSB0", "ftdi_sio");
        // Without a serial number, a rule for this adapter can only go by the USB path, and
        // without a manufacturer its description shows the product alone.
        tree.usb_device("1-2.4",
                        {{"idVendor", "067b"}, {"idProduct", "2303"}, {"product", "USB-Serial Controller"}});
        tree.usb_tty("1-2.4", 0, "ttyUSB1", "pl2303");
        // One adapter with two ttys: both share the vendor, product, serial number and USB path,
        // so only the interface number (0 or 1) tells ttyUSB2 from ttyUSB3. The asterisk in the
        // serial number is deliberate, as udev would take it for a wildcard.
        tree.usb_device("2-1", {{"idVendor", "0403"}, {"idProduct", "6010"}, {"serial", "FT2D*01"}});
        tree.usb_tty("2-1", 0, "ttyUSB2", "ftdi_sio");
        tree.usb_tty("2-1", 1, "ttyUSB3", "ftdi_sio");
        tree.usb_device("1-3", {{"idVendor", "2341"}, {"idProduct", "0043"}, {"serial", "7573530"}});
        tree.usb_tty("1-3", 0, "ttyACM0", "cdc_acm");
        tree.ppdev_port("parport0");
        tree.parport_without_ppdev("parport1");
        // This link is made before ttyS-kitchen but expected after it, so the test also pins that
        // a port's links come out sorted by name and not in order of creation.
        tree.dev_link("ttyS-quenda", "ttyUSB0");
        tree.dev_link("ttyS-kitchen", "/dev/ttyUSB0");  // absolute names, as a hand-made link may be
        tree.dev_link("ttyS-old", "ttyUSB9");           // points at nothing that is there
        tree.dev_link("printer", "ttyUSB0");            // no name the library takes
    }
    // Reads the tree anew and returns a new vector at each call. Keep the result in a variable for
    // as long as a pointer or reference to one of its ports is in use.
    std::vector<Port> ports() const { return list_ports(tree.sysfs(), tree.dev()); }
};

// Fails the test with the missing name instead of dereferencing null. The reference is to a port
// of the vector passed in, so that vector must outlive it.
const Port& port_named(const std::vector<Port>& ports, const std::string& name) {
    const Port* port = find_port(ports, name);
    if (port == nullptr) throw std::runtime_error("no port " + name);
    return *port;
}

TEST(SetupPorts, ListsEachPortSysfsDescribesWithItsAdapterAndLinksWithoutOpeningAny) {
    Machine machine;
    ASSERT_TRUE(machine.scratch.ok());
    std::vector<std::string> lines;
    for (const Port& port : machine.ports()) lines.push_back(describe(port));
    // Comparing the whole list pins its order as well as its wording: ttys by name, then the
    // parallel port. It also proves absences: ttyS1, tty1 and parport1 have no line, and the links
    // ttyS-old and printer are not mentioned. The interface is shown only for the adapter that has
    // two ttys.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "/dev/ttyACM0: USB-serial adapter 2341:0043, serial number 7573530, USB path 1-3, driver cdc_acm",
            "/dev/ttyS0: serial port, I/O 0x3F8, IRQ 4, driver serial",
            "/dev/ttyUSB0: USB-serial adapter 0403:6001 (FTDI FT232R USB UART), serial number A9K3QX1B, "
            "USB path 1-1, driver ftdi_sio, linked from /dev/ttyS-kitchen /dev/ttyS-quenda",
            "/dev/ttyUSB1: USB-serial adapter 067b:2303 (USB-Serial Controller), no serial number, "
            "USB path 1-2.4, driver pl2303",
            "/dev/ttyUSB2: USB-serial adapter 0403:6010, serial number FT2D*01, USB path 2-1, "
            "interface 00, driver ftdi_sio",
            "/dev/ttyUSB3: USB-serial adapter 0403:6010, serial number FT2D*01, USB path 2-1, "
            "interface 01, driver ftdi_sio",
            "/dev/parport0: parallel port",
        }));
    // A parallel port that lacks its ppdev device is left out of the port list, but it is reported
    // here so that the user can be told about it.
    EXPECT_EQ(parallel_ports_without_ppdev(machine.tree.sysfs()), std::vector<std::string>{"parport1"});
    const std::vector<Port> ports = machine.ports();
    EXPECT_NE(find_port(ports, "/dev/ttyUSB1"), nullptr);
    // This compares addresses, so both lookups must use the same vector: the full path and the
    // bare name have to lead to the very same element.
    EXPECT_EQ(find_port(ports, "/dev/ttyUSB1"), find_port(ports, "ttyUSB1"));
    EXPECT_EQ(find_port(ports, "ttyS1"), nullptr);
}

TEST(SetupPorts, AnEmptyOrMissingTreeHasNoPorts) {
    quenda_test::ScratchDirectory scratch;
    // The path "none" is never created, so both roots are missing. That has to give an empty list
    // and not an exception.
    EXPECT_TRUE(list_ports(scratch / "none", scratch / "none").empty());
}

TEST(SetupRule, MatchesTheTtyBySerialNumberOrElseByUsbPort) {
    Machine machine;
    const std::vector<Port> ports = machine.ports();
    // An empty request stands for the defaults seen in the result: link ttyS-quenda, group dialout
    // and mode 0660. With a usable serial number the rule names no USB path, so the adapter may
    // move to another USB port.
    EXPECT_EQ(
        udev_rule(port_named(ports, "ttyUSB0"), {}).text,
        "# /dev/ttyS-quenda for the USB-serial adapter 0403:6001, serial number A9K3QX1B, on any USB port.\n"
        "# Written by quenda-setup.\n"
        "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
        "ATTRS{serial}==\"A9K3QX1B\", "
        "SYMLINK+=\"ttyS-quenda\", GROUP=\"dialout\", MODE=\"0660\"\n");
    // Here KERNELS ties the rule to USB path 1-2.4. Another adapter of the same model in another
    // USB port will not match, and this one stops matching when it is moved.
    EXPECT_EQ(
        udev_rule(port_named(ports, "ttyUSB1"), {"ttyS-bar", "lp", "0660"}).text,
        "# /dev/ttyS-bar for the USB-serial adapter 067b:2303, which has no serial number, in USB port 1-2.4 "
        "only.\n"
        "# Written by quenda-setup.\n"
        "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"067b\", ATTRS{idProduct}==\"2303\", KERNELS==\"1-2.4\", "
        "SYMLINK+=\"ttyS-bar\", GROUP=\"lp\", MODE=\"0660\"\n");
    // A serial number udev would read as a pattern, on the second tty of a dual adapter.
    const std::string dual = udev_rule(port_named(ports, "ttyUSB3"), {}).text;
    EXPECT_NE(dual.find("whose serial number udev cannot match, in USB port 2-1 only"), std::string::npos)
        << dual;
    // Vendor, product and path alone would match both ttys of this adapter, and both would claim
    // the same link. The interface number 01 comes from the 1 given to usb_tty for ttyUSB3.
    EXPECT_NE(dual.find("KERNELS==\"2-1\", ENV{ID_USB_INTERFACE_NUM}==\"01\", SYMLINK+="), std::string::npos)
        << dual;
    // The unusable serial number may not appear anywhere in the rule, not even in its leading
    // comment.
    EXPECT_EQ(dual.find("FT2D"), std::string::npos) << dual;
    const std::string acm = udev_rule(port_named(ports, "ttyACM0"), {}).text;
    EXPECT_NE(acm.find("ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0043\", ATTRS{serial}==\"7573530\""),
              std::string::npos)
        << acm;
    // The link name is part of the file name, so rules for different links lie side by side, while
    // a new rule for the same link replaces the old one.
    EXPECT_EQ(rule_file_name("ttyS-quenda"), "99-quenda-ttyS-quenda.rules");
}

TEST(SetupRule, RefusesWhatWouldNotGiveTheLibraryAPort) {
    Machine machine;
    const std::vector<Port> ports = machine.ports();
    // A request is link, group and mode. The first two rows have a valid request for the wrong
    // kind of port; the others take an adapter that works and spoil just one field each.
    const struct {
        const char* port;
        RuleRequest request;
        const char* because;
    } cases[] = {
        {"ttyS0", {}, "is not a USB-serial adapter"},
        {"parport0", {}, "is not a USB-serial adapter"},
        {"ttyUSB0", {"ttyUSB-quenda", "dialout", "0660"}, "must be named ttyS"},
        {"ttyUSB0", {"ttyS", "dialout", "0660"}, "must be named ttyS"},
        {"ttyUSB0", {"ttyS-a b", "dialout", "0660"}, "must be named ttyS"},
        {"ttyUSB0", {"ttyS-a\"", "dialout", "0660"}, "must be named ttyS"},
        {"ttyUSB0", {"ttyS4", "dialout", "0660"}, "kernel's own serial ports"},
        {"ttyUSB0", {"ttyS-quenda", "dial out", "0660"}, "not a group name"},
        {"ttyUSB0", {"ttyS-quenda", "dialout", "660"}, "four octal digits"},
    };
    for (const auto& c : cases) {
        const Rule rule = udev_rule(port_named(ports, c.port), c.request);
        // A refusal leaves the text empty and puts the reason in error, so a caller can tell by
        // the text alone that there is nothing to write.
        EXPECT_TRUE(rule.text.empty()) << c.port << " " << c.request.link;
        EXPECT_NE(rule.error.find(c.because), std::string::npos)
            << c.port << " " << c.request.link << ": " << rule.error;
    }
}

TEST(SetupAccess, SaysWhetherTheUserMayOpenTheNodeAndWhichGroupToJoin) {
    const gid_t dialout = 20, users = 100;
    const Node node{0, dialout, S_IFCHR | 0660, "dialout"};
    // An identity holds the user's number and name, then the groups of the running session, then
    // those the account has now. The third row differs only there: dialout is in the second list
    // alone, so a new login is enough. Opening needs both read and write, so 0640 fails even for a
    // member, while 0666 lets in a user outside the group. The last row passes through the owner's
    // bits and shows the group's number because its name is empty.
    const struct {
        Identity who;
        Node node;
        bool can_open;
        const char* says;
    } cases[] = {
        {{1000, "ana", {users, dialout}, {users, dialout}},
         node,
         true,
         "ana can open /dev/ttyS-quenda (group dialout, mode 0660)."},
        {{0, "root", {0}, {0}}, {0, dialout, S_IFCHR | 0600, "dialout"}, true, "root can open"},
        {{1000, "ana", {users}, {users, dialout}},
         node,
         false,
         "ana is in group dialout, but this session began before"},
        {{1000, "ana", {users}, {users}},
         node,
         false,
         "join group dialout (sudo adduser ana dialout), then log in again"},
        {{1000, "ana", {users, dialout}, {users, dialout}},
         {0, dialout, S_IFCHR | 0640, "dialout"},
         false,
         "and no group may: give it GROUP=\"dialout\", MODE=\"0660\""},
        {{1000, "ana", {users}, {users}}, {0, dialout, S_IFCHR | 0666, "dialout"}, true, "ana can open"},
        {{1000, "ana", {users}, {users}},
         {1000, dialout, S_IFCHR | 0600, ""},
         true,
         "(group gid 20, mode 0600)"},
    };
    for (const auto& c : cases) {
        const Access access = judge_access("/dev/ttyS-quenda", c.node, c.who);
        EXPECT_EQ(access.can_open, c.can_open) << c.says;
        EXPECT_NE(access.advice.find(c.says), std::string::npos) << access.advice;
    }
}

// The program, with a stand-in for udevadm that notes how it was called.
TEST(SetupProgram, InstallWritesThePrintedRuleThenHasUdevReloadAndApplyIt) {
    Machine machine;
    // Serves as the rules directory and also holds the substitute udevadm and its log, so nothing
    // is written to the system's own rules.
    quenda_test::ScratchDirectory rules;
    const std::string calls = rules / "udevadm-calls";
    // Each call appends its arguments as one line, so the log keeps the order of the calls.
    const std::string udevadm = rules.write("udevadm", "#!/bin/sh\necho \"$*\" >>'" + calls + "'\n");
    // The file is written without execute permission, and the program could not start it
    // otherwise.
    chmod(udevadm.c_str(), 0755);
    const quenda_test::Outcome outcome = quenda_test::run(
        {QUENDA_TEST_SETUP, "--sysfs", machine.tree.sysfs(), "--dev", machine.tree.dev(), "udev-rule",
         "/dev/ttyUSB0", "--install", "--rules-dir", rules.path(), "--udevadm", udevadm});
    ASSERT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    const std::string written = quenda_test::read_file(rules / "99-quenda-ttyS-quenda.rules");
    // The exact text is pinned by the SetupRule tests; this only checks that the program writes
    // what udev_rule returns.
    EXPECT_EQ(written, udev_rule(port_named(machine.ports(), "ttyUSB0"), {}).text);
    // A search backwards from position 0 can only match at the start, so this is a prefix test:
    // the output must begin with the rule and may go on after it.
    EXPECT_EQ(outcome.out.rfind(written, 0), 0u) << outcome.out;
    // The order matters: udev has to reload its rules before the trigger, or the event would be
    // handled by the old ones, and settle then waits until the event is done. The trigger names
    // the one tty, so other devices are left alone.
    EXPECT_EQ(
        quenda_test::read_file(calls),
        "control --reload\ntrigger --action=add --subsystem-match=tty --sysname-match=ttyUSB0\nsettle\n");

    // A failing udevadm is reported, the rule stays written.
    const std::string failing = rules.write("udevadm-fails", "#!/bin/sh\nexit 1\n");
    chmod(failing.c_str(), 0755);
    const quenda_test::Outcome failed = quenda_test::run(
        {QUENDA_TEST_SETUP, "--sysfs", machine.tree.sysfs(), "--dev", machine.tree.dev(), "udev-rule",
         "ttyUSB1", "--link", "ttyS-bar", "--install", "--rules-dir", rules.path(), "--udevadm", failing});
    EXPECT_EQ(failed.exit_status, 1);
    EXPECT_NE(failed.err.find("failed"), std::string::npos) << failed.err;
    // The first udevadm call has already failed by now, so finding the rule in its file shows that
    // it was not taken back.
    EXPECT_NE(quenda_test::read_file(rules / "99-quenda-ttyS-bar.rules").find("KERNELS==\"1-2.4\""),
              std::string::npos);

    const quenda_test::Outcome refused =
        quenda_test::run({QUENDA_TEST_SETUP, "--sysfs", machine.tree.sysfs(), "--dev", machine.tree.dev(),
                          "udev-rule", "ttyUSB7"});
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.err.find("no port ttyUSB7"), std::string::npos) << refused.err;
}

}  // namespace
