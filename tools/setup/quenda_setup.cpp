// quenda-setup: finds the machine's printer ports, writes the udev rule that
// gives a USB-serial adapter a name the library opens, says whether the user
// may open it, and asks one named port for the printer's status at each rate.
// Only `probe` opens a port, and only the one it is given.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "port_access.h"
#include "quenda.h"
#include "sysfs_ports.h"
#include "udev_rule.h"

namespace fs = std::filesystem;
using namespace quenda_setup;

namespace {

const char usage_text[] =
    "usage: quenda-setup [--sysfs DIR] [--dev DIR] list\n"
    "       quenda-setup [--sysfs DIR] [--dev DIR] udev-rule DEVICE [--link NAME] [--group GROUP] [--mode "
    "MODE]\n"
    "                    [--install [--rules-dir DIR] [--udevadm PROGRAM]]\n"
    "       quenda-setup [--dev DIR] check [LINK]\n"
    "       quenda-setup probe PORT\n";

int usage() {
    std::cerr << usage_text;
    return 2;
}

// The keys of `values` are also the list of options that take a value: parse() accepts no others,
// and the at() calls elsewhere rely on each key having a default here.
struct Options {
    std::map<std::string, std::string> values{{"--sysfs", "/sys"},       {"--dev", "/dev"},
                                              {"--link", "ttyS-quenda"}, {"--group", "dialout"},
                                              {"--mode", "0660"},        {"--rules-dir", "/etc/udev/rules.d"},
                                              {"--udevadm", "udevadm"}};
    bool install = false;
    std::vector<std::string> words;  // the command and its arguments
};

// Options may stand before or after the command, and a repeated one keeps its last value: `list
// --dev /tmp/dev` leaves the single word "list". The result is false for an unknown "--" option, a
// missing value or no command at all.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--install") {
            options.install = true;
        } else if (options.values.count(arg) != 0) {
            // Steps onto the value, which is taken as it stands even if it begins with "--"; the
            // loop's own ++i then moves past it.
            if (++i == argc) return false;
            options.values[arg] = argv[i];
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            options.words.push_back(arg);
        }
    }
    return !options.words.empty();
}

// ---- check ------------------------------------------------------------------

// Where `name` ("ttyS-quenda" or "/dev/ttyS-quenda") is in the device directory.
fs::path in_dev(const Options& options, const std::string& name) {
    // The prefix has to go because joining an absolute path would discard the --dev directory.
    // With --dev /tmp/dev, "/dev/ttyS-quenda" becomes /tmp/dev/ttyS-quenda.
    const std::string bare = name.rfind("/dev/", 0) == 0 ? name.substr(5) : name;
    return fs::path(options.values.at("--dev")) / bare;
}

int check(const Options& options, const std::string& link) {
    const fs::path path = in_dev(options, link);
    const std::string shown = "/dev/" + path.filename().string();
    struct stat node_stat;
    // lstat() looks at the link itself, so a link whose target is gone passes here and is caught
    // by stat() below, which gives the two cases different advice.
    if (lstat(path.c_str(), &node_stat) != 0) {
        std::cout << "There is no " << shown
                  << ": write its rule with quenda-setup udev-rule DEVICE --install.\n";
        return 1;
    }
    // Refills `node_stat` from the link's target, whose owner, group and mode decide who may open
    // it.
    if (stat(path.c_str(), &node_stat) != 0) {
        std::error_code error;
        std::cout << shown << " points at " << fs::read_symlink(path, error).string()
                  << ", which is not there: is the adapter plugged in?\n";
        return 1;
    }
    Node node{node_stat.st_uid, node_stat.st_gid, node_stat.st_mode, {}};
    if (const group* entry = getgrgid(node.group); entry != nullptr) node.group_name = entry->gr_name;
    const Access access = judge_access(shown, node, current_identity());
    std::cout << access.advice << "\n";
    return access.can_open ? 0 : 1;
}

// ---- list and udev-rule ---------------------------------------------------------

int list(const Options& options) {
    const std::vector<Port> ports = list_ports(options.values.at("--sysfs"), options.values.at("--dev"));
    for (const Port& port : ports) std::cout << describe(port) << "\n";
    // list_ports() takes parallel ports from ppdev, so those it does not serve show up only here.
    for (const std::string& name : parallel_ports_without_ppdev(options.values.at("--sysfs")))
        std::cout << "/dev/" << name << ": parallel port without its device: load ppdev (modprobe ppdev)\n";
    if (ports.empty()) std::cout << "No serial, parallel or USB-serial port found.\n";
    return 0;
}

// Runs a program to its end; true when it exited 0.
bool run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Puts what has been printed so far ahead of the program's own output.
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        execvp(args[0], args.data());
        // Reached only when execvp() failed; the 127 makes run() return false. _exit() leaves the
        // stream buffers copied from the parent unwritten.
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the rule beside the others (whole or not at all), then has udev
// read the rules again and apply them to the adapter.
int install(const Options& options, const Port& port, const Rule& rule) {
    const fs::path file =
        fs::path(options.values.at("--rules-dir")) / rule_file_name(options.values.at("--link"));
    // In the same directory, so that the rename stays within one file system and replaces an older
    // rule in one step. udev reads only names ending in .rules and passes over the draft.
    const fs::path draft = file.string() + ".new";
    {
        std::ofstream out(draft, std::ios::trunc);
        out << rule.text;
        if (!out.flush()) {
            std::cerr << "quenda-setup: cannot write " << draft.string() << ": " << std::strerror(errno)
                      << "\n";
            return 1;
        }
    }
    std::error_code error;
    fs::permissions(draft, fs::perms(0644), error);
    fs::rename(draft, file, error);
    if (error) {
        std::cerr << "quenda-setup: cannot write " << file.string() << ": " << error.message() << "\n";
        fs::remove(draft, error);
        return 1;
    }
    std::cout << "Wrote " << file.string() << ".\n";
    const std::string& udevadm = options.values.at("--udevadm");
    // The order matters, and the first failure stops it: the rules must be loaded before the add
    // event is replayed, and settle waits until that event is handled, so that check() below can
    // find the link.
    if (!run({udevadm, "control", "--reload"}) ||
        !run({udevadm, "trigger", "--action=add", "--subsystem-match=tty", "--sysname-match=" + port.name}) ||
        !run({udevadm, "settle"})) {
        std::cerr << "quenda-setup: " << udevadm << " failed: run udevadm control --reload and "
                  << "udevadm trigger, or plug the adapter in again\n";
        return 1;
    }
    std::cout << "udev applied it to /dev/" << port.name << ".\n";
    // Its result is shown but not returned: the rule is in place even when the user still has to
    // join a group or log in again.
    check(options, options.values.at("--link"));
    return 0;
}

int udev_rule_command(const Options& options, const std::string& device) {
    const std::vector<Port> ports = list_ports(options.values.at("--sysfs"), options.values.at("--dev"));
    // Points into `ports`, which therefore has to stay unchanged until install() is done.
    const Port* port = find_port(ports, device);
    if (port == nullptr) {
        std::cerr << "quenda-setup: no port " << device << " (quenda-setup list shows them)\n";
        return 1;
    }
    const Rule rule = udev_rule(
        *port, {options.values.at("--link"), options.values.at("--group"), options.values.at("--mode")});
    if (!rule.error.empty()) {
        std::cerr << "quenda-setup: " << rule.error << "\n";
        return 1;
    }
    // Printed with or without --install. Errors go to stderr, so stdout can be redirected without
    // catching them.
    std::cout << rule.text;
    return options.install ? install(options, *port, rule) : 0;
}

// ---- probe --------------------------------------------------------------------------

std::string status_words(unsigned int status) {
    // Whole values are compared, not single bits, so 25 gives "status 25" although 24 has words.
    switch (status) {
        case 24:
        case 144: return "all well";
        case 5: return "paper near its end";
        case 9: return "offline";
        case 32: return "paper out";
        case 79: return "offline or busy";
        default: return "status " + std::to_string(status);
    }
}

// Goes by the name given, not by where it leads: "/dev/ttyS-quenda" passes even as a link to
// ttyUSB0.
bool refused_name(const std::string& port) {
    return port.rfind("/dev/ttyUSB", 0) == 0 || port.rfind("/dev/ttyACM", 0) == 0;
}

// Returns 0 when at least one rate got an answer, 1 when none did, and 2 when the name is refused
// or the port cannot be opened.
int probe(const std::string& port) {
    if (refused_name(port)) {
        std::cerr << "quenda-setup: the library opens no " << port
                  << ": give the adapter a /dev/ttyS name with "
                  << "quenda-setup udev-rule " << port.substr(5) << " --install, then probe that name\n";
        return 2;
    }
    const bool serial = port.rfind("/dev/parport", 0) != 0;
    static const unsigned int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // A parallel port has no rate to vary, so the list is cut to one entry and the loop runs once.
    std::vector<unsigned int> tried(rates, rates + (serial ? std::size(rates) : 1));
    int answered = 0;
    for (unsigned int rate : tried) {
        // Set before the port is opened, and each round opens and closes it afresh. The loop goes
        // on after an answer, so more than one rate may be reported.
        SetSerialBaudRate(rate);
        if (InitializePort(const_cast<char*>(port.c_str())) != 1) {
            std::cerr << "quenda-setup: cannot open " << port << " (quenda-setup check " << port
                      << " says whether you may)\n";
            return 2;
        }
        const unsigned int status = Read_Status();
        ClosePort();
        const std::string where = serial ? std::to_string(rate) + " bit/s" : "parallel";
        // The status is unsigned, so -2 has to be cast to compare equal; with 32 bits it is
        // 4294967294.
        if (status == static_cast<unsigned int>(-2)) {
            std::cout << port << " at " << where << ": no answer\n";
        } else {
            std::cout << port << " at " << where << ": answered, " << status_words(status) << " (" << status
                      << ")\n";
            ++answered;
        }
    }
    if (answered == 0) std::cout << "No answer from " << port << ": is the printer on, and on this port?\n";
    return answered > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Handled before parse(), which would refuse "--help" as an unknown option. Help that was
    // asked for goes to stdout with 0, misuse to stderr with 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << usage_text;
        return 0;
    }
    if (!parse(argc, argv, options)) return usage();
    const std::vector<std::string>& words = options.words;
    // parse() has made sure there is a first word. The word counts below are checked too, so a
    // surplus argument ends in usage().
    const std::string& command = words[0];
    if (command == "list" && words.size() == 1) return list(options);
    if (command == "udev-rule" && words.size() == 2) return udev_rule_command(options, words[1]);
    if (command == "check" && words.size() <= 2)
        return check(options, words.size() == 2 ? words[1] : "ttyS-quenda");
    if (command == "probe" && words.size() == 2) return probe(words[1]);
    return usage();
}
