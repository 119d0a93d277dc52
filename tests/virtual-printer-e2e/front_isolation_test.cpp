// What keeps a run to itself: the program never sees the machine's own
// /dev/ttyS0, only this user (or root) reaches the control socket and only a
// printer of this user (or root's) is steered by `set`, no control client
// holds up the links, and the program does not outlive the printer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control_channel.h"
#include "front_test_support.h"
#include "local_socket.h"
#include "retry_on_eintr.h"
#include "run_front.h"
#include "scripted_printer.h"

namespace {

using quenda::vprinter::RunOptions;
using quenda::vprinter::UniqueFd;
using quenda_test::CapturedStdout;
using quenda_test::options_for;
using quenda_test::ScratchDirectory;
using quenda_test::ScriptedPrinter;
using quenda_test::serial_unavailable;
using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Waits, a bounded time, until `ready` holds.
bool eventually(const std::function<bool()>& ready) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A shell command that waits until `path` exists, 20 s at most.
std::string wait_for_file(const std::string& path) {
    return "i=0; until [ -e '" + path + "' ] || [ $i -ge 400 ]; do sleep 0.05; i=$((i + 1)); done";
}

// Creates its file when it goes: what a program waiting with wait_for_file
// waits for, on every way out of a helper thread.
struct LetGo {
    const std::string& path;
    ~LetGo() { std::ofstream(path) << "go\n"; }
};

// Runs `body` in a child that has become nobody; its exit code, or -1.
int as_nobody(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    quenda::retry_on_eintr([&] { return waitpid(pid, &status, 0); });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A namespace is refused here by a preloaded unshare that always fails.
struct NoNamespaceCase {
    const char* name;
    bool parallel;
    const char* reason;
};

void PrintTo(const NoNamespaceCase& c, std::ostream* os) { *os << c.name; }

class WithoutANamespace : public ::testing::TestWithParam<NoNamespaceCase> {};

TEST_P(WithoutANamespace, TheProgramIsNotRunWhereItCouldOpenTheMachinesTtyS0) {
    const NoNamespaceCase& c = GetParam();
    if (!exists("/dev/ttyS0")) GTEST_SKIP() << "this machine has no /dev/ttyS0 to keep out of view";
    ScratchDirectory dir;
    const std::string ran = dir / "ran";
    std::vector<std::string> argv = {QUENDA_TEST_VIRTUAL_PRINTER, "run",   "--control",
                                     dir / "control.sock",        "--out", dir / "out"};
    if (c.parallel) argv.push_back("--parallel");
    argv.insert(argv.end(), {"--", "/bin/sh", "-c", "touch '" + ran + "'"});
    const char* asan = std::getenv("ASAN_OPTIONS");
    const quenda_test::Outcome run = quenda_test::run(
        argv, {},
        {std::string("LD_PRELOAD=") + QUENDA_TEST_UNSHARE_FAILS,
         "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"});
    EXPECT_EQ(1, run.exit_status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.reason)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("unshare")) << run.err;  // and why
    EXPECT_FALSE(exists(ran)) << "the program ran";
}

INSTANTIATE_TEST_SUITE_P(
    BothLinks, WithoutANamespace,
    ::testing::Values(NoNamespaceCase{"serial", false, "cannot put the printer on /dev/ttyS0"},
                      NoNamespaceCase{"parallel", true, "cannot hide the machine's /dev/ttyS0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The environment of a run given no control path: no runtime directory, and
// the temporary and state directories in the test's scratch directory.
class PrivatePlaceEnvironment {
public:
    explicit PrivatePlaceEnvironment(const ScratchDirectory& dir) {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_STATE_HOME"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", dir.path().c_str(), 1);
        setenv("XDG_STATE_HOME", (dir.path() + "/state").c_str(), 1);
        umask_ = umask(0);  // as wide as it gets: the socket must not follow it
    }
    ~PrivatePlaceEnvironment() {
        umask(umask_);
        for (const auto& s : saved_) s.had ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
    mode_t umask_;
};

TEST(ControlSocket, LivesInAPrivateDirectoryThatSetFindsAndLeavesNothingBehind) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    const std::string state_dir = dir.path() + "/state/quenda-virtual-printer";
    std::string announced;
    std::string printed;
    int status;
    ScriptedPrinter printer;
    std::string error;
    {
        PrivatePlaceEnvironment environment(dir);
        RunOptions options = options_for(
            dir, false,
            {"/bin/sh", "-c",
             "stat -c %a \"${QUENDA_VP_CONTROL%/*}\" \"$QUENDA_VP_CONTROL\"; "
             "env -u QUENDA_VP_CONTROL '" QUENDA_TEST_VIRTUAL_PRINTER "' set reply=2; echo rc=$?"});
        options.control_path.clear();
        options.announce_control = [&announced](const std::string& path, const std::string& not_findable) {
            announced = path + (not_findable.empty() ? "" : " " + not_findable);
        };
        CapturedStdout out;
        status = quenda::vprinter::run_on_virtual_printer(options, printer, &error);
        printed = out.finish();
    }
    ASSERT_EQ(0, status) << error;
    EXPECT_EQ("700\n600\nrc=0\n", printed);
    EXPECT_EQ(std::vector<std::string>{"reply=2"}, printer.applied);
    ASSERT_EQ(0u, announced.rfind(dir.path() + "/quenda-vp-", 0)) << announced;
    EXPECT_EQ("/control.sock", announced.substr(announced.size() - 13));
    struct stat st {};
    ASSERT_EQ(0, stat(state_dir.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // Gone with the run: the socket, its directory, the note for `set`.
    EXPECT_FALSE(exists(announced));
    EXPECT_FALSE(exists(announced.substr(0, announced.rfind('/'))));
    EXPECT_FALSE(exists(state_dir + "/control-socket"));
    rmdir(state_dir.c_str());
    rmdir((dir.path() + "/state").c_str());
}

// A pid that was in use and is no longer.
pid_t ended_pid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int ignored;
    waitpid(pid, &ignored, 0);
    return pid;
}

// A private directory of the user's with a pid file and, maybe, a file of its own.
void plant_private_directory(const std::string& path, pid_t pid, const char* other_file) {
    ASSERT_EQ(0, mkdir(path.c_str(), 0700));
    ASSERT_TRUE(std::ofstream(path + "/printer.pid") << pid << "\n");
    if (other_file != nullptr) {
        ASSERT_TRUE(std::ofstream(path + "/" + other_file) << "the user's");
    }
}

TEST(ControlSocket, WhatAKilledPrinterLeftGoesWithTheNextAndSetSaysNoneRuns) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    PrivatePlaceEnvironment environment(dir);
    const std::string state_file = dir.path() + "/state/quenda-virtual-printer/control-socket";
    const std::string running = dir / "running";  // once the program runs, holding nothing of the printer's
    std::fflush(nullptr);
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        ScriptedPrinter printer;
        RunOptions options =
            options_for(dir, false, {"/bin/sh", "-c", "touch '" + running + "'; exec sleep 60"});
        options.control_path.clear();
        std::string error;
        _exit(quenda::vprinter::run_on_virtual_printer(options, printer, &error));
    }
    const bool listening = eventually([&] { return exists(running) && exists(state_file); });
    std::string left = quenda_test::read_file(state_file);
    kill(killed, SIGKILL);
    int ignored;
    waitpid(killed, &ignored, 0);
    ASSERT_TRUE(listening);
    ASSERT_FALSE(left.empty());
    left.pop_back();  // the newline
    const std::string left_directory = left.substr(0, left.rfind('/'));
    ASSERT_TRUE(exists(left));

    const quenda_test::Outcome set =
        quenda_test::run({QUENDA_TEST_VIRTUAL_PRINTER, "set", "reply=2"}, {}, {"QUENDA_VP_CONTROL"});
    EXPECT_EQ(1, set.exit_status);
    EXPECT_NE(std::string::npos, set.err.find("no virtual printer is running (the last one, at " + left))
        << set.err;

    // The next printer removes what the killed one left, and not a live
    // printer's directory nor one holding a file of the user's.
    const std::string live = dir.path() + "/quenda-vp-live", kept = dir.path() + "/quenda-vp-kept";
    plant_private_directory(live, getpid(), nullptr);
    plant_private_directory(kept, ended_pid(), "notes.txt");
    ScriptedPrinter printer;
    RunOptions options = options_for(dir, false, {"/bin/true"});
    options.control_path.clear();
    std::string error;
    ASSERT_EQ(0, quenda::vprinter::run_on_virtual_printer(options, printer, &error)) << error;
    EXPECT_FALSE(exists(left_directory));
    EXPECT_FALSE(exists(state_file));
    EXPECT_TRUE(exists(live + "/printer.pid"));
    EXPECT_TRUE(exists(kept + "/printer.pid"));
    EXPECT_TRUE(exists(kept + "/notes.txt"));
}

TEST(ControlSocket, RefusesAnotherUserEvenWhenTheSocketIsOpenToAll) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user takes root";
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
    const std::string go = dir.path() + "/go";
    mode_t made_mode = 0;
    int foreign = -1;
    std::thread other_user([&] {
        // However this ends, the program is let go (and never waits for long).
        const LetGo let_go{go};
        if (!eventually([&] { return exists(dir / "control.sock"); })) return;
        struct stat st {};
        if (stat((dir / "control.sock").c_str(), &st) == 0) made_mode = st.st_mode & 0777;
        chmod((dir / "control.sock").c_str(), 0666);  // as a umask of 000 used to leave it
        // 0: hung up on without an answer, 1: answered, 2: could not connect.
        foreign = as_nobody([&] {
            // Another user's process holds none of the printer's descriptors:
            // forked while the program is being started, this one would hold
            // the start's pipe open, and the printer would wait on it forever.
            close_range(3, ~0U, 0);
            std::string why;
            UniqueFd fd(socket(AF_UNIX, SOCK_STREAM, 0));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir / "control.sock").c_str());
            if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
            if (!quenda::vprinter::send_all(fd.get(), "set reply=7\n")) return 0;
            char reply[16];
            return recv(fd.get(), reply, sizeof reply, 0) > 0 ? 1 : 0;
        });
    });
    ScriptedPrinter printer;
    std::string error;
    const int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, false, {"/bin/sh", "-c", wait_for_file(go)}), printer, &error);
    other_user.join();
    ASSERT_EQ(0, status) << error;
    EXPECT_EQ(0600u, made_mode);
    EXPECT_EQ(0, foreign);
    EXPECT_TRUE(printer.applied.empty());
}

TEST(SetCommand, DoesNotTalkToAPrinterOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user takes root";
    ScratchDirectory dir;
    ASSERT_EQ(0, chmod(dir.path().c_str(), 01777));  // open to all, as /tmp is
    const std::string impostor = dir.path() + "/impostor.sock";
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    std::thread serve([&] {
        // Answers "ok" to anything, as one pretending to be a printer would.
        as_nobody([&] {
            std::string why;
            auto listener = quenda::vprinter::listen_local(impostor, &why);
            if (write(ready[1], "x", 1) != 1 || !listener.valid()) return 1;
            pollfd p{listener.get(), POLLIN, 0};
            if (poll(&p, 1, 20000) != 1) return 1;
            UniqueFd client(accept(listener.get(), nullptr, nullptr));
            char buffer[256];
            while (recv(client.get(), buffer, sizeof buffer, 0) > 0)
                quenda::vprinter::send_all(client.get(), "ok\n");
            return 0;
        });
    });
    char byte;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    std::string report;
    const bool accepted = quenda::vprinter::send_assignments(impostor, {"drawer=open"}, &report);
    if (!accepted) {
        // Let the impostor go on: connect once and hang up.
        UniqueFd wake(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", impostor.c_str());
        connect(wake.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    serve.join();
    close(ready[0]);
    close(ready[1]);
    unlink(impostor.c_str());
    EXPECT_FALSE(accepted);
    EXPECT_NE(std::string::npos, report.find("belongs to user 65534")) << report;
}

TEST(Lifetime, APortHeldByAKilledProgramOpensForTheNextOne) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user takes root";
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    ASSERT_EQ(0, chown(dir.path().c_str(), kNobody, kNogroup));
    // The first program takes the port exclusively and is killed holding it;
    // as after a real port's last close, the next one (an ordinary user's:
    // root passes the mark anyway) opens it: not in the very moment the first
    // one's end takes to reach the front, but within 5 s. Its exit status is
    // the run's (3: the port did not open).
    const std::string held = dir / "held";
    const std::string script = "'" QUENDA_TEST_PROBE "' /dev/ttyS0 hold > '" + held +
                               "' & i=0; until grep -q status '" + held +
                               "' || [ $i -ge 400 ]; do sleep 0.05; i=$((i + 1)); done; "
                               "kill -KILL $!; wait $!; i=0; until '" QUENDA_TEST_PROBE
                               "' /dev/ttyS0; do [ $i -ge 50 ] && exit 3; sleep 0.1; i=$((i + 1)); done";
    const int status = as_nobody([&] {
        // As a user's own login would be (the change of user left it not):
        // its /proc files are its own, so it can map itself in a namespace.
        prctl(PR_SET_DUMPABLE, 1);
        ScriptedPrinter printer;
        std::string error;
        const int ran = quenda::vprinter::run_on_virtual_printer(
            options_for(dir, false, {"/bin/sh", "-c", script}), printer, &error);
        if (ran != 0) std::fprintf(stderr, "run: %d %s\n", ran, error.c_str());
        return ran == 0 && printer.received == std::string("AB\x05\0AB\x05\0", 8) ? 0 : 1;
    });
    EXPECT_EQ("status 24\n", quenda_test::read_file(held));
    EXPECT_EQ(0, status);
}

// Connects to the control socket and sends requests without ever reading
// the answers, until nothing more goes in.
UniqueFd silent_client(const std::string& path) {
    std::string why;
    UniqueFd fd;
    if (!eventually([&] { return (fd = quenda::vprinter::connect_local(path, &why)).valid(); })) return fd;
    std::string requests;
    while (requests.size() < 4096) requests += "hello\n";  // each is answered with a long refusal
    while (send(fd.get(), requests.data(), requests.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    return fd;
}

// Bytes sent on `fd` that the other end has not taken yet.
int unread(int fd) {
    int queued = 0;
    return ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

TEST(FrontLoop, ControlClientsThatNeverReadDoNotHoldUpStatusReadings) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    const std::string go = dir.path() + "/go";
    ASSERT_EQ(0, mkfifo(go.c_str(), 0600));
    std::vector<UniqueFd> silent;
    bool taken = false;
    std::thread stuff([&] {
        for (int i = 0; i < 3; ++i) silent.push_back(silent_client(dir / "control.sock"));
        // The program reads the status once the printer has answered enough
        // of the first client's requests to have filled what that client
        // could take of the answers, or has dropped it.
        const int stuffed = unread(silent[0].get());
        taken = eventually([&] {
            pollfd p{silent[0].get(), POLLRDHUP, 0};
            return (poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP))) ||
                   unread(silent[0].get()) <= stuffed - 3 * 4096;
        });
        std::ofstream(go) << "go\n";
    });
    ScriptedPrinter printer;
    std::string error;
    CapturedStdout out;
    // Each status reading waits 0.5 s for its reply at most.
    const int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, false,
                    {"/bin/sh", "-c",
                     "read line < '" + go +
                         "' && for i in 1 2 3 4 5; do '" QUENDA_TEST_PROBE "' /dev/ttyS0 || exit; done"}),
        printer, &error);
    const std::string printed = out.finish();
    stuff.join();
    unlink(go.c_str());
    ASSERT_EQ(3u, silent.size());
    for (const auto& fd : silent) EXPECT_TRUE(fd.valid());
    EXPECT_TRUE(taken);
    ASSERT_EQ(0, status) << error;
    EXPECT_EQ("status 24\nstatus 24\nstatus 24\nstatus 24\nstatus 24\n", printed);
}

// Processor time a process has used, in clock ticks; -1 when it is gone.
long used_ticks(pid_t pid) {
    const std::string text = quenda_test::read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close_paren = text.rfind(')');
    if (close_paren == std::string::npos) return -1;
    std::istringstream fields(text.substr(close_paren + 2));
    std::string field;
    long user = 0, system = 0;
    // After the name: state, then 10 fields before utime and stime.
    for (int i = 0; i < 11 && fields >> field; ++i) {
    }
    return fields >> user >> system ? user + system : -1;
}

// A printer running `script` in a process of its own, which the test can
// limit or kill. It exits with 0 when the program did and `ended_well` holds
// for what the printer saw, 1 otherwise.
pid_t fork_printer(const ScratchDirectory& dir, const std::string& script,
                   bool (*ended_well)(const ScriptedPrinter& printer)) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    ScriptedPrinter printer;
    std::string error;
    const int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, false, {"/bin/sh", "-c", script}), printer, &error);
    _exit(status == 0 && ended_well(printer) ? 0 : 1);
}

TEST(FrontLoop, OutOfDescriptorsItWaitsInsteadOfSpinningAndAcceptsAgainLater) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    const std::string go = dir.path() + "/go";
    ASSERT_EQ(0, mkfifo(go.c_str(), 0600));
    const pid_t printer_pid = fork_printer(dir, "read line < '" + go + "'",
                                           [](const ScriptedPrinter& printer) { return printer.reply == 3; });
    ASSERT_GE(printer_pid, 0);
    std::string why;
    UniqueFd first;
    ASSERT_TRUE(eventually(
        [&] { return (first = quenda::vprinter::connect_local((dir / "control.sock"), &why)).valid(); }));
    // The printer serving before its descriptors go: two requests answered
    // one after the other, so that it has been through a whole round.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(quenda::vprinter::send_all(first.get(), "set lines=0x58\n"));
        char served[3] = {};
        ASSERT_EQ(3, recv(first.get(), served, sizeof served, MSG_WAITALL));
    }
    // No descriptor left for the printer: the limit at the lowest number it
    // has free, so that its next descriptor is refused.
    rlimit limit{};
    ASSERT_EQ(0, prlimit(printer_pid, RLIMIT_NOFILE, nullptr, &limit));
    const rlimit saved = limit;
    std::vector<int> open_fds;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(printer_pid) + "/fd"))
        open_fds.push_back(std::atoi(entry.path().filename().c_str()));
    int lowest_free = 0;
    while (std::find(open_fds.begin(), open_fds.end(), lowest_free) != open_fds.end()) ++lowest_free;
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(0, prlimit(printer_pid, RLIMIT_NOFILE, &limit, nullptr));
    UniqueFd waiting = quenda::vprinter::connect_local((dir / "control.sock"), &why);
    ASSERT_TRUE(waiting.valid()) << why;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const long before = used_ticks(printer_pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long after = used_ticks(printer_pid);
    // A loop spinning on the refused accept would use all of that second.
    EXPECT_LT(after - before, sysconf(_SC_CLK_TCK) / 4) << "ticks used in one second";

    // With descriptors to be had again, the client that waited is served.
    ASSERT_EQ(0, prlimit(printer_pid, RLIMIT_NOFILE, &saved, nullptr));
    ASSERT_TRUE(quenda::vprinter::send_all(waiting.get(), "set reply=3\n"));
    char answer[3] = {};
    pollfd p{waiting.get(), POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 20000));
    EXPECT_EQ(3, recv(waiting.get(), answer, sizeof answer, MSG_WAITALL));
    EXPECT_EQ("ok\n", std::string(answer, sizeof answer));
    std::ofstream(go) << "go\n";
    int status = 0;
    ASSERT_EQ(printer_pid, waitpid(printer_pid, &status, 0));
    unlink(go.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Lifetime, TheProgramDiesWithThePrinterAndItsStaleSocketIsReplaced) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    const std::string pid_file = dir.path() + "/program.pid";
    const pid_t printer_pid = fork_printer(
        dir, "echo $$ > '" + pid_file + ".new'; mv '" + pid_file + ".new' '" + pid_file + "'; exec sleep 60",
        [](const ScriptedPrinter&) { return true; });
    ASSERT_GE(printer_pid, 0);
    ASSERT_TRUE(eventually([&] { return exists(pid_file); }));
    pid_t program = 0;
    std::ifstream(pid_file) >> program;
    ASSERT_GT(program, 0);
    kill(printer_pid, SIGKILL);
    int ignored;
    waitpid(printer_pid, &ignored, 0);
    // Gone, or a zombie waiting for whoever adopted it.
    const std::string proc_stat = "/proc/" + std::to_string(program) + "/stat";
    const bool ended = eventually([&] {
        std::string text = quenda_test::read_file(proc_stat);
        std::size_t close_paren = text.rfind(')');
        return text.empty() ||
               (close_paren != std::string::npos && text.compare(close_paren, 4, ") Z ") == 0);
    });
    if (!ended) kill(program, SIGKILL);
    EXPECT_TRUE(ended) << "the program outlived the printer";
    unlink(pid_file.c_str());

    ASSERT_TRUE(exists(dir / "control.sock"));  // what the killed printer left
    ScriptedPrinter printer;
    std::string error;
    EXPECT_EQ(
        0, quenda::vprinter::run_on_virtual_printer(options_for(dir, false, {"/bin/true"}), printer, &error))
        << error;
    EXPECT_FALSE(exists(dir / "control.sock"));
}

}  // namespace
