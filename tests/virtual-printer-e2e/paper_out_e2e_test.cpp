// A till program on a printer whose paper is out, over the unchanged
// libquenda.so and its real serial layer and libieee1284 calls: what it sends
// waits and is printed once the paper is back; a full buffer holds the
// program's writes as a real printer's flow control does.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "programs.h"
#include "ttys0_namespace.h"

namespace {

using quenda_test::ScratchDirectory;
using namespace std::chrono_literals;

struct Link {
    const char* name;
    bool parallel;
    const char* device;
};

void PrintTo(const Link& link, std::ostream* os) { *os << link.name; }

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PaperOut : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        if (!GetParam().parallel && !quenda_ns::ttys0_namespace_unavailable().empty())
            GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    }
    void TearDown() override {
        if (printer_ > 0) {
            kill(printer_, SIGKILL);
            waitpid(printer_, nullptr, 0);
        }
    }

    // Starts the probe in MODE on the virtual printer with the paper out.
    void start(const std::string& mode, std::vector<std::string> settings = {}) {
        std::vector<std::string> argv = {QUENDA_E2E_VIRTUAL_PRINTER,
                                         "run",
                                         "--control",
                                         dir_ / "control.sock",
                                         "--out",
                                         dir_ / "out",
                                         "--paper=out"};
        if (GetParam().parallel) argv.push_back("--parallel");
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.insert(argv.end(), {"--", QUENDA_E2E_PAPER_OUT_PROBE, GetParam().device, mode});
        const int out = open(said_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        quenda_test::ProgramStart program;
        program.argv = argv;
        program.out = out;
        printer_ = quenda_test::start_program(program);
        close(out);
        ASSERT_GT(printer_, 0);
    }
    std::string said() const { return quenda_test::read_file(said_); }
    // Waits (20 s at most) for the probe to have said `what`.
    bool probe_says(const std::string& what) const {
        for (int i = 0; i < 2000; ++i) {
            if (said().find(what) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void set(const std::string& assignment) {
        quenda_test::Outcome set = quenda_test::run(
            {QUENDA_E2E_VIRTUAL_PRINTER, "set", "--control", dir_ / "control.sock", assignment});
        ASSERT_EQ(0, set.exit_status) << set.err;
    }
    int exit_status() {
        int status = 0;
        if (waitpid(printer_, &status, 0) != printer_) return -1;
        printer_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    ScratchDirectory dir_;
    std::string said_ = dir_ / "said.txt";
    pid_t printer_ = -1;
};

TEST_P(PaperOut, AReceiptSentMeanwhileIsPrintedWholeAndOnceWhenThePaperIsBack) {
    start("receipt");
    ASSERT_TRUE(probe_says("sent 0\n")) << said();
    std::this_thread::sleep_for(200ms);
    // The program's own reading says paper out, and nothing is on paper.
    EXPECT_EQ(0u, said().find("status 32\n")) << said();
    EXPECT_EQ(std::string::npos, said().find("sent 0\nstatus")) << said();
    EXPECT_EQ(0u, count_of(quenda_test::read_file(dir_ / "out/transcript.txt"), "CORNER SHOP"));

    set("paper=ok");
    ASSERT_EQ(0, exit_status());
    const int ready = GetParam().parallel ? 144 : 24;
    EXPECT_EQ("status 32\nsent 0\nstatus " + std::to_string(ready) + "\n", said());
    const std::string transcript = quenda_test::read_file(dir_ / "out/transcript.txt");
    EXPECT_EQ(1u, count_of(transcript, "\"CORNER SHOP\""));
    EXPECT_EQ(1u, count_of(transcript, "\"1 x Tea    1,20\""));
    EXPECT_LT(transcript.find("-- printing resumed"), transcript.find("CORNER SHOP")) << transcript;
    EXPECT_FALSE(quenda_test::read_file(dir_ / "out/page-001.png").empty());
    EXPECT_TRUE(quenda_test::read_file(dir_ / "out/page-002.png").empty());
}

// 64 pieces of 512 bytes into a buffer of 4096: the line is held long before
// the last one.
TEST_P(PaperOut, AFullBufferHoldsTheProgramsWritesUntilTheSignalEndsIt) {
    start("flood");
    ASSERT_TRUE(probe_says("status 32\n")) << said();
    std::this_thread::sleep_for(1500ms);
    const std::string held = said();
    EXPECT_EQ(std::string::npos, held.find("wrote 64")) << held;
    if (GetParam().parallel) {
        // BUSY refuses a write: the transfer fails after the port's one-second
        // time-out. The ready wait does not wait on BUSY with the paper out, and
        // the status read meanwhile is paper out, BUSY or not.
        EXPECT_NE(std::string::npos, held.find("failed ")) << held;
        EXPECT_TRUE(probe_says("waited, status 32\n")) << said();
    } else {
        // XOFF: the write waits in the port, with no time-out.
        EXPECT_EQ(std::string::npos, held.find("failed ")) << held;
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(held, said());
    }
    kill(printer_, SIGTERM);
    EXPECT_EQ(99, exit_status()) << said();
}

TEST_P(PaperOut, WritesGoOnOnceThePaperIsBack) {
    start("flood");
    ASSERT_TRUE(probe_says("status 32\n")) << said();
    std::this_thread::sleep_for(300ms);
    set("paper=ok");
    ASSERT_EQ(0, exit_status()) << said();
    EXPECT_NE(std::string::npos, said().find("wrote 64\n")) << said();
    if (!GetParam().parallel) {
        EXPECT_EQ(std::string::npos, said().find("failed")) << said();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLinks, PaperOut,
                         ::testing::Values(Link{"Serial", false, "/dev/ttyS0"},
                                           Link{"Parallel", true, "/dev/parport0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
