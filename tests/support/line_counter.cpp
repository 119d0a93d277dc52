#include "line_counter.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <numeric>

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

}  // namespace quenda_test

ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
    const ssize_t n = __real_write(fd, buffer, count);
    if (n >= 0 && quenda_test::on_the_line(fd)) {
        quenda_test::g_use.writes.push_back(static_cast<std::size_t>(n));
        quenda_test::g_use.undrained += static_cast<std::size_t>(n);
    }
    return n;
}

int __wrap_tcdrain(int fd) {
    if (quenda_test::on_the_line(fd)) {
        quenda_test::g_use.bursts.push_back(quenda_test::g_use.undrained);
        quenda_test::g_use.undrained = 0;
    }
    return __real_tcdrain(fd);
}
