// The serial line as a receipt uses it: the library's objects over the real
// serial layer, on a pseudo-terminal seen as "/dev/ttyS0" in a private mount
// namespace. Counts the write(2) and tcdrain(3) calls of one receipt where
// they reach the C library, and models what they cost on a real line.
//
//   quenda_line_bench
#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "line_counter.h"
#include "pseudo_terminal.h"
#include "quenda.h"
#include "sample_receipt.h"
#include "ttys0_namespace.h"

namespace {

struct Receipt {
    int calls = 0, printed = 0;
    quenda_test::LineUse use;
};

// Prints the receipt in a child that sees the pseudo-terminal as
// "/dev/ttyS0"; the parent plays the printer, reading everything.
bool run_receipt(Receipt& receipt, std::string& why) {
    quenda_test::PseudoTerminal pty;
    if (!pty.ok()) return why = "no pseudo-terminal", false;
    std::atomic<bool> done{false};
    std::thread printer([&] {
        while (!done) pty.read_until_quiet(50, 200);
    });
    std::string in;
    const bool ran = quenda_test::run_reporting_child(
        pty.slave_path(),
        [](std::ostream& out) {
            if (InitializePort(const_cast<char*>("/dev/ttyS0")) != 1) return 1;
            if (!quenda_test::count_line_use("/dev/ttyS0")) return 2;
            const std::vector<int> results = quenda_bench::print_sample_receipt();
            const quenda_test::LineUse use = quenda_test::line_use();
            if (ClosePort() != 1) return 3;
            int printed = 0;
            for (int r : results) printed += r == 1 ? 1 : 0;
            out << results.size() << ' ' << printed;
            quenda_test::put_line_use(out, use);
            return 0;
        },
        in, why);
    done = true;
    printer.join();
    if (!ran) return false;

    std::istringstream parse(in);
    parse >> receipt.calls >> receipt.printed;
    if (!quenda_test::get_line_use(parse, receipt.use))
        return why = "no report from the receipt's child", false;
    return true;
}

// The line model. 8N1: ten bit times a byte. Within a burst the kernel's
// buffer and the 16550's 16-byte FIFO keep the transmitter busy, so a burst
// takes its bytes' time; the serial core sees the transmitter empty only at a
// timer tick, so each drain that follows a burst leaves the line idle for half
// a tick on average.
constexpr double kBitsPerByte = 10.0;
constexpr double kTimerHz = 250.0;
constexpr double kDrainIdle = 0.5 / kTimerHz;

double bytes_time(std::size_t bytes, double baud) { return static_cast<double>(bytes) * kBitsPerByte / baud; }

double modelled_time(const quenda_test::LineUse& use, double baud) {
    double t = bytes_time(use.undrained, baud);
    for (std::size_t burst : use.bursts) t += bytes_time(burst, baud) + (burst > 0 ? kDrainIdle : 0.0);
    return t;
}

}  // namespace

int main() {
    const std::string& why_not = quenda_ns::ttys0_namespace_unavailable();
    if (!why_not.empty()) {
        std::fprintf(stderr, "quenda_line_bench: no private mount namespace here: %s\n", why_not.c_str());
        return 1;
    }
    Receipt receipt;
    std::string why;
    if (!run_receipt(receipt, why)) {
        std::fprintf(stderr, "quenda_line_bench: %s\n", why.c_str());
        return 1;
    }
    if (receipt.printed != receipt.calls) {
        std::fprintf(stderr, "quenda_line_bench: %d of %d calls failed\n", receipt.calls - receipt.printed,
                     receipt.calls);
        return 1;
    }
    const quenda_test::LineUse& use = receipt.use;
    std::printf(
        "One receipt through the real serial layer on a pseudo-terminal (open and close not counted):\n");
    std::printf("  library calls          %d\n", receipt.calls);
    std::printf("  bytes                  %zu\n", use.bytes());
    std::printf("  write(2) calls         %zu\n", use.writes.size());
    std::printf("  tcdrain(3) calls       %zu\n", use.bursts.size());
    std::printf("\nModelled time on a real line: 16550 UART, Linux serial core, HZ %.0f.\n", kTimerHz);
    std::printf(
        "  Assumed: 8N1 (10 bits a byte); within a burst (the bytes written between two drains) the\n");
    std::printf(
        "  kernel's buffer and the 16-byte FIFO keep the transmitter busy, so it takes its bytes' time;\n");
    std::printf("  the serial core notices the empty transmitter only at a timer tick, so each drain that\n");
    std::printf(
        "  follows a burst adds on average half a tick (%.1f ms) of idle line. The program's own time\n",
        kDrainIdle * 1000.0);
    std::printf("  between calls and flow control (XOFF) are left out.\n\n");
    std::printf("  %8s  %12s  %12s  %8s\n", "baud", "bytes alone", "modelled", "ratio");
    for (double baud : {9600.0, 115200.0}) {
        const double alone = bytes_time(use.bytes(), baud);
        const double modelled = modelled_time(use, baud);
        std::printf("  %8.0f  %10.3f s  %10.3f s  %7.2f x\n", baud, alone, modelled, modelled / alone);
    }
    return 0;
}
