/*
 * Wraps write and tcdrain at link time to record what reaches one character device, chosen by
 * count_line_use. The record is kept per process, so a child has to send its own to the parent as
 * text, which run_reporting_child carries over a pipe.
 */
#include "line_counter.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <numeric>
#include <ostream>
#include <sstream>

#include "retry_on_eintr.h"
#include "ttys0_child.h"

extern "C" {
ssize_t __real_write(int fd, const void* buffer, size_t count);
int __real_tcdrain(int fd);
ssize_t __wrap_write(int fd, const void* buffer, size_t count);
int __wrap_tcdrain(int fd);
}

namespace quenda_test {
namespace {

bool g_counting = false;
dev_t g_device = 0;
LineUse g_use;

bool on_the_line(int fd) {
    // Compares device numbers and not paths or descriptors, so a descriptor opened under another
    // name of the same device counts too.
    struct stat st {};
    return g_counting && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == g_device;
}

}  // namespace

std::size_t LineUse::bytes() const { return std::accumulate(writes.begin(), writes.end(), std::size_t{0}); }

bool count_line_use(const std::string& path) {
    struct stat st {};
    g_counting = stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    g_device = st.st_rdev;
    g_use = LineUse{};
    return g_counting;
}

const LineUse& line_use() { return g_use; }

void put_line_use(std::ostream& out, const LineUse& use) {
    out << ' ' << use.undrained;
    // Each list is preceded by its length, so the reader knows where it ends: undrained 0, writes
    // 3 and 2, and one burst of 5 become " 0 2 3 2 1 5".
    for (const std::vector<std::size_t>* sizes : {&use.writes, &use.bursts}) {
        out << ' ' << sizes->size();
        for (std::size_t n : *sizes) out << ' ' << n;
    }
}

bool get_line_use(std::istream& in, LineUse& use) {
    use = LineUse{};
    in >> use.undrained;
    for (std::vector<std::size_t>* sizes : {&use.writes, &use.bursts}) {
        std::size_t count = 0, n = 0;
        in >> count;
        for (std::size_t i = 0; i < count && in >> n; ++i) sizes->push_back(n);
    }
    return static_cast<bool>(in);
}

bool run_reporting_child(const std::string& slave_path, const std::function<int(std::ostream&)>& body,
                         std::string& report, std::string& why) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return why = "no pipe", false;
    const pid_t child = quenda_ns::fork_with_ttys0(slave_path, [&] {
        close(pipe_ends[0]);
        std::ostringstream out;
        const int result = body(out);
        const std::string text = out.str();
        if (write(pipe_ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 100;
        return result;
    });
    // The parent must close its copy of the write end, or the reads below would never see the end
    // of the pipe. Reading comes before waiting, because a child with a long report blocks until
    // the pipe is emptied.
    close(pipe_ends[1]);
    report.clear();
    char buffer[4096];
    for (ssize_t n;
         (n = quenda::retry_on_eintr([&] { return read(pipe_ends[0], buffer, sizeof buffer); })) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    const int status = child > 0 ? quenda_ns::wait_for_child(child) : -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = "the child failed (wait status " + std::to_string(status) + ")";
    return false;
}

}  // namespace quenda_test

ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
    const ssize_t n = __real_write(fd, buffer, count);
    // A failed write skips the check, so fstat cannot disturb the errno that the caller is about
    // to read.
    if (n >= 0 && quenda_test::on_the_line(fd)) {
        quenda_test::g_use.writes.push_back(static_cast<std::size_t>(n));
        quenda_test::g_use.undrained += static_cast<std::size_t>(n);
    }
    return n;
}

int __wrap_tcdrain(int fd) {
    if (quenda_test::on_the_line(fd)) {
        // A drain with nothing written before it still adds a burst, of 0 bytes.
        quenda_test::g_use.bursts.push_back(quenda_test::g_use.undrained);
        quenda_test::g_use.undrained = 0;
    }
    return __real_tcdrain(fd);
}
