// The quenda backend: CUPS runs it with no arguments to list the ports, and
// with a job's arguments to print the job on the port of its device URI.
//
//   quenda                                      the port listing
//   quenda JOB USER TITLE COPIES OPTIONS [FILE] a job, from FILE or stdin
#include <cups/backend.h>
#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "device_uri.h"
#include "job_options.h"
#include "port_discovery.h"
#include "printer_state.h"
#include "quenda.h"

namespace {

using namespace quenda::cups;

// How long a waiting job sleeps between two status readings.
constexpr int kPollSeconds = 1;
// CommandTX's count is a short; blocks of this size keep the time from a
// cancel to the next boundary short.
constexpr size_t kRawBlock = 4096;
// The content type the text filter writes: lines in the printer's code page.
constexpr std::string_view kTextType = "application/vnd.quenda-text";

void log_line(const std::string& line) { std::fputs(line.c_str(), stderr); }

// SIGTERM, CUPS's cancel, is held back from before the open until the end:
// the backend takes it at a boundary of its own choosing, so the library's
// clean-up (which ends the process with 99, a failure to CUPS) never runs.
class CancelWatch {
public:
    CancelWatch() {
        sigemptyset(&term_);
        sigaddset(&term_, SIGTERM);
        sigprocmask(SIG_BLOCK, &term_, nullptr);
    }
    // True when CUPS asked to stop, waiting up to `seconds` for it.
    bool cancelled(int seconds = 0) {
        if (seen_) return true;
        timespec wait{seconds, 0};
        seen_ = sigtimedwait(&term_, nullptr, &wait) == SIGTERM;
        return seen_;
    }

private:
    sigset_t term_{};
    bool seen_ = false;
};

class Job {
public:
    Job(const DeviceUri& uri, const JobOptions& options, CancelWatch& cancel)
        : uri_(uri), options_(options), cancel_(cancel) {}

    // Opens the port, waiting while another program holds it or it is absent.
    bool open() {
        SetSerialBaudRate(uri_.baud);
        std::string device = uri_.device;
        bool told = false;
        while (InitializePort(device.data()) != 1) {
            struct stat info {};
            bool exists = stat(device.c_str(), &info) == 0;
            show({{"offline-report"}, false, ""});
            if (!told) {
                log_line("INFO: waiting for " + device +
                         (exists ? " (another program holds it, or it cannot be opened)\n"
                                 : " (no such device)\n"));
                told = true;
            }
            if (cancel_.cancelled(kPollSeconds)) return false;
        }
        ConfigPrinterModel(uri_.model);
        return true;
    }

    // The reasons of the last reading stay shown after the job: the next
    // job, or the next look, brings them up to date.
    void close() { ClosePort(); }

    // Reads the status until the printer can print, telling CUPS what holds.
    // False when the job was cancelled meanwhile.
    bool wait_until_printable() {
        std::string waiting_for;
        for (;;) {
            Reading reading = read_status_code(static_cast<int>(Read_Status()));
            show(reading);
            if (reading.printable) {
                if (!waiting_for.empty()) log_line("INFO: printing\n");
                return true;
            }
            if (reading.message != waiting_for) {
                log_line("INFO: waiting: " + reading.message + "\n");
                waiting_for = reading.message;
            }
            if (cancel_.cancelled(kPollSeconds)) return false;
        }
    }

    // One reading of the status and one of the drawer, neither waited on.
    void look() {
        int drawer = ReadDrawerStatus();
        if (drawer == 1) drawer_open_ = true;
        if (drawer == 2) drawer_open_ = false;
        show(read_status_code(static_cast<int>(Read_Status())));
    }

    // The bytes as they are, in blocks; no status request goes between two
    // blocks, where it would land inside a command of the job's.
    int print_raw(std::FILE* input) {
        char block[kRawBlock];
        size_t count;
        while ((count = std::fread(block, 1, sizeof block, input)) > 0) {
            if (cancel_.cancelled()) return CUPS_BACKEND_OK;
            if (CommandTX(block, static_cast<short>(count)) != 1) return write_failed();
        }
        return CUPS_BACKEND_OK;
    }

    // The filter's lines, one FormatTX each, the status read before each;
    // a form feed, and the end of a job that did not end with one, cut.
    int print_text(std::FILE* input) {
        std::string line;
        bool printed_since_cut = false;
        int c;
        do {
            c = std::fgetc(input);
            if (c != EOF && c != '\n' && c != '\f') {
                if (c != '\0') line.push_back(static_cast<char>(c));
                continue;
            }
            if (c == '\n' || !line.empty()) {
                if (!wait_until_printable()) return CUPS_BACKEND_OK;
                line.push_back('\n');
                if (FormatTX(line.data(), options_.letter_type, 0, 0, 0, 0) != 1) return write_failed();
                line.clear();
                printed_since_cut = true;
            }
            if ((c == '\f' || c == EOF) && printed_since_cut) {
                if (options_.cut >= 0 && CutPaper(options_.cut) != 1) return write_failed();
                printed_since_cut = false;
            }
        } while (c != EOF);
        return CUPS_BACKEND_OK;
    }

private:
    int write_failed() {
        log_line("ERROR: the port " + uri_.device + " refused a write\n");
        return CUPS_BACKEND_FAILED;
    }

    void show(const Reading& reading) {
        std::set<std::string> reasons = reading.reasons;
        if (drawer_open_) reasons.insert(kDrawerOpenReason);
        log_line(shown_ ? state_changes(*shown_, reasons) : first_state(reasons));
        shown_ = reasons;
    }

    DeviceUri uri_;
    JobOptions options_;
    CancelWatch& cancel_;
    std::optional<std::set<std::string>> shown_;  // nothing shown yet
    bool drawer_open_ = false;
};

// CUPS starts a backend as lp with lp's group alone, so the group that owns
// the serial ports (dialout) would not open them; it starts this one as root
// instead, and before anything else it becomes lp with all of lp's groups.
// Never as root at the port: root is not held back by another program's
// exclusive mark on it.
bool become_lp() {
    if (geteuid() != 0) return true;
    const passwd* lp = getpwnam("lp");
    if (lp == nullptr) {
        log_line("ERROR: there is no user lp to print as\n");
        return false;
    }
    if (initgroups(lp->pw_name, lp->pw_gid) != 0 || setgid(lp->pw_gid) != 0 || setuid(lp->pw_uid) != 0) {
        log_line("ERROR: cannot become the user lp: " + std::string(std::strerror(errno)) + "\n");
        return false;
    }
    return true;
}

int list_ports() {
    for (const FoundPort& port : find_ports("/")) std::printf("%s\n", discovery_line(port).c_str());
    return CUPS_BACKEND_OK;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (!become_lp()) return CUPS_BACKEND_STOP;
    if (argc == 1) return list_ports();
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return CUPS_BACKEND_FAILED;
    }
    const char* uri_text = cupsBackendDeviceURI(argv);
    std::string why;
    auto uri = parse_device_uri(uri_text != nullptr ? uri_text : "", &why);
    if (!uri) {
        log_line("ERROR: bad device URI \"" + std::string(uri_text != nullptr ? uri_text : "") +
                 "\": " + why + "\n");
        return CUPS_BACKEND_FAILED;
    }
    auto options = parse_job_options(argv[5], &why);
    if (!options) {
        log_line("ERROR: " + why + "\n");
        return CUPS_BACKEND_FAILED;
    }
    std::FILE* input = stdin;
    if (argc == 7 && (input = std::fopen(argv[6], "rb")) == nullptr) {
        log_line("ERROR: cannot read " + std::string(argv[6]) + ": " + std::strerror(errno) + "\n");
        return CUPS_BACKEND_FAILED;
    }
    const char* type = std::getenv("FINAL_CONTENT_TYPE");
    bool text = type != nullptr && std::string_view(type) == kTextType;

    CancelWatch cancel;
    Job job(*uri, *options, cancel);
    if (!job.open()) return CUPS_BACKEND_OK;
    int status = CUPS_BACKEND_OK;
    job.look();
    // A job read from a file went through no filter, which would have made
    // its copies: the backend makes them (CUPS passes the count).
    const int copies = argc == 7 ? std::max(1, std::atoi(argv[4])) : 1;
    for (int copy = 0; copy < copies && status == CUPS_BACKEND_OK && !cancel.cancelled(); ++copy) {
        if (copy > 0) std::rewind(input);
        if (!job.wait_until_printable()) break;
        status = text ? job.print_text(input) : job.print_raw(input);
    }
    if (cancel.cancelled())
        log_line("INFO: job cancelled\n");
    else
        job.look();
    job.close();
    return status;
}
