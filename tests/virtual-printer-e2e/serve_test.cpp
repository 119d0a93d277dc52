// `quenda-virtual-printer serve`: the printer on a serial and a parallel unix
// socket, as an emulator's ports connect to them, run as its own process.
#include <gtest/gtest.h>

#include <grp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "local_socket.h"
#include "programs.h"

namespace {

namespace fs = std::filesystem;
using quenda::vprinter::connect_local;
using quenda::vprinter::send_all;
using quenda::vprinter::UniqueFd;
using quenda_test::read_file;

class ServeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the printer and waits for its "serving" line; false (with what
    // it printed) when it ended instead.
    bool start(bool until_hangup, std::string* printed) {
        return start(
            {"--sockets", sockets_, "--out", out_, until_hangup ? "--until-hangup" : "--drawer=closed"},
            printed);
    }
    bool start(const std::vector<std::string>& args, std::string* printed) {
        int out[2];
        if (pipe(out) != 0) return false;
        quenda_test::ProgramStart program;
        program.argv = {QUENDA_TEST_VIRTUAL_PRINTER, "serve"};
        program.argv.insert(program.argv.end(), args.begin(), args.end());
        program.out = program.err = out[1];
        pid_ = quenda_test::start_program(program);
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1) {
            printed->push_back(c);
            if (c == '\n' && printed->rfind("serving", 0) == 0) break;
        }
        output_.reset(out[0]);  // open until it ends: its last words must not meet a closed pipe
        return printed->rfind("serving", 0) == 0;
    }

    // What it says from its "serving" line to its end.
    std::string last_words() {
        std::string said;
        char buffer[256];
        ssize_t n;
        while ((n = read(output_.get(), buffer, sizeof buffer)) > 0)
            said.append(buffer, static_cast<std::size_t>(n));
        return said;
    }

    int wait_for_exit() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        output_.reset();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    UniqueFd connect(const char* name) {
        std::string error;
        return connect_local(sockets_ + "/" + name, &error);
    }

    // Up to `count` bytes the printer sends within a second.
    static std::string receive(int fd, std::size_t count) {
        std::string got;
        pollfd p{fd, POLLIN, 0};
        while (got.size() < count && poll(&p, 1, 1000) > 0) {
            char buffer[64];
            ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    int set(const std::string& assignment) {
        return quenda_test::run(
                   {QUENDA_TEST_VIRTUAL_PRINTER, "set", "--control", sockets_ + "/control.sock", assignment})
            .exit_status;
    }

    // Until the capture of a link holds `size` bytes (the printer got them).
    bool captured(const char* name, std::size_t size) {
        for (int i = 0; i < 200; ++i) {
            std::error_code ec;
            if (fs::file_size(out_ + "/" + name, ec) >= size && !ec) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    quenda_test::ScratchDirectory dir_;
    const std::string sockets_ = dir_ / "sockets";
    const std::string out_ = dir_ / "out";
    pid_t pid_ = -1;
    UniqueFd output_;
};

TEST_F(ServeTest, AnswersTheSerialLinePrintsBothLinksAndEndsWhenTheyHangUp) {
    std::string printed;
    ASSERT_TRUE(start(true, &printed)) << printed;
    UniqueFd serial = connect("serial.sock");
    UniqueFd parallel = connect("parallel.sock");
    ASSERT_TRUE(serial.valid() && parallel.valid());

    const std::string request("\x05\x00", 2);
    ASSERT_TRUE(send_all(serial.get(), request + "SERIAL\n"));
    EXPECT_EQ("\x01", receive(serial.get(), 1));  // online, paper present
    ASSERT_TRUE(captured("serial-bytes.bin", 9));
    ASSERT_TRUE(send_all(parallel.get(), "PARALLEL\n"));
    ASSERT_TRUE(captured("parallel-bytes.bin", 9));

    // The flow bytes go out on the serial line when asked for.
    EXPECT_EQ(0, set("flow=xoff"));
    EXPECT_EQ("\x13", receive(serial.get(), 1));
    EXPECT_EQ(0, set("flow=xon"));
    EXPECT_EQ("\x11", receive(serial.get(), 1));
    EXPECT_EQ(1, set("flow=later"));
    EXPECT_EQ(0, set("paper=out"));
    ASSERT_TRUE(send_all(serial.get(), request));
    EXPECT_EQ("\x03", receive(serial.get(), 1));
    // A receive buffer three quarters full holds the line; printed, it lets go.
    EXPECT_EQ(0, set("buffer=64"));
    ASSERT_TRUE(send_all(serial.get(), std::string(47, 'x') + "\n"));
    EXPECT_EQ("\x13", receive(serial.get(), 1));
    EXPECT_EQ(0, set("paper=ok"));
    EXPECT_EQ("\x11", receive(serial.get(), 1));

    serial.reset();
    parallel.reset();
    ASSERT_EQ(0, wait_for_exit());
    EXPECT_EQ(request + "SERIAL\n" + request + std::string(47, 'x') + "\n",
              read_file(out_ + "/serial-bytes.bin"));
    EXPECT_EQ("PARALLEL\n", read_file(out_ + "/parallel-bytes.bin"));
    const std::string transcript = read_file(out_ + "/transcript.txt");
    const auto serial_text = transcript.find("text \"SERIAL\"");
    const auto parallel_text = transcript.find("text \"PARALLEL\"");
    ASSERT_NE(std::string::npos, serial_text) << transcript;
    ASSERT_NE(std::string::npos, parallel_text) << transcript;
    EXPECT_LT(serial_text, parallel_text);
    EXPECT_TRUE(fs::exists(out_ + "/page-001.png"));
    EXPECT_FALSE(fs::exists(sockets_ + "/serial.sock"));  // its sockets go with it
}

TEST_F(ServeTest, SigtermEndsItAndTheLaterPeerOfALinkIsServedAfterTheFirst) {
    std::string printed;
    ASSERT_TRUE(start(false, &printed)) << printed;
    {
        UniqueFd first = connect("serial.sock");
        ASSERT_TRUE(send_all(first.get(), "FIRST\n"));
        ASSERT_TRUE(captured("serial-bytes.bin", 6));
    }
    UniqueFd second = connect("serial.sock");
    ASSERT_TRUE(send_all(second.get(), "SECOND\n"));
    ASSERT_TRUE(captured("serial-bytes.bin", 13));
    kill(pid_, SIGTERM);
    ASSERT_EQ(0, wait_for_exit());
    EXPECT_EQ("FIRST\nSECOND\n", read_file(out_ + "/serial-bytes.bin"));
    EXPECT_NE(std::string::npos, read_file(out_ + "/transcript.txt").find("text \"SECOND\""));
}

// A control request the printer refuses, and its answer; a read of the
// printer's takes 256 of them at a time.
const std::string kRefused = "hello, printer!\n";
const std::string kRefusal = "error: unknown request (expected: set KEY=VALUE)\n";
constexpr int kRequestsPerChunk = 256;

// Sends `chunks` chunks of refused requests on `fd` without reading an
// answer; false once the printer has hung up.
bool send_unread_requests(int fd, int chunks) {
    std::string chunk;
    for (int i = 0; i < kRequestsPerChunk; ++i) chunk += kRefused;
    for (int i = 0; i < chunks; ++i) {
        if (!send_all(fd, chunk)) return false;
    }
    return true;
}

// Until the other end has read all that was sent on `fd`.
bool all_taken(int fd) {
    for (int i = 0; i < 2000; ++i) {
        int queued = 0;
        if (ioctl(fd, SIOCOUTQ, &queued) != 0) return false;
        if (queued == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Everything the printer sent on `fd` until it hung up (or sent nothing
// for 5 seconds); `hung_up` says which. A hang-up with requests of ours
// still unread reaches us as a reset, after what it had sent.
std::string read_until_hang_up(int fd, bool* hung_up) {
    std::string got;
    *hung_up = false;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 5000) > 0) {
        char buffer[65536];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            *hung_up = n == 0 || errno == ECONNRESET;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

TEST_F(ServeTest, AControlClientThatDoesNotReadIsAnsweredUpToABoundThenDropped) {
    std::string printed;
    ASSERT_TRUE(start(false, &printed)) << printed;
    UniqueFd serial = connect("serial.sock");
    ASSERT_TRUE(serial.valid());
    const std::string request("\x05\x00", 2);
    ASSERT_TRUE(send_all(serial.get(), request));
    const std::string status = receive(serial.get(), 1);
    ASSERT_EQ(1u, status.size());

    // One that never reads: the answers pile up until it is dropped. What
    // it finds then is what its socket held.
    UniqueFd silent = connect("control.sock");
    ASSERT_TRUE(silent.valid());
    int chunks = 0;
    while (chunks < 10000 && send_unread_requests(silent.get(), 1)) ++chunks;
    EXPECT_LT(chunks, 10000) << "never dropped";
    bool hung_up = false;
    const std::size_t socket_holds = read_until_hang_up(silent.get(), &hung_up).size();
    EXPECT_TRUE(hung_up);
    ASSERT_TRUE(send_all(serial.get(), request + "STILL PRINTING\n"));
    EXPECT_EQ(status, receive(serial.get(), 1));

    // One that reads late, but less than the bound behind: every answer
    // comes, though more than its socket holds, and it is served on.
    UniqueFd late = connect("control.sock");
    ASSERT_TRUE(late.valid());
    const std::size_t chunk_answers = kRequestsPerChunk * kRefusal.size();
    const int late_chunks = static_cast<int>(socket_holds / chunk_answers) + 2;
    ASSERT_TRUE(send_unread_requests(late.get(), late_chunks));
    // Every request read by the printer, and answered before the status
    // reply that follows them.
    ASSERT_TRUE(all_taken(late.get()));
    ASSERT_TRUE(send_all(serial.get(), request));
    EXPECT_EQ(status, receive(serial.get(), 1));
    std::string expected;
    for (int i = 0; i < late_chunks * kRequestsPerChunk; ++i) expected += kRefusal;
    const std::string answers = receive(late.get(), expected.size());
    EXPECT_EQ(expected.size(), answers.size());
    EXPECT_TRUE(answers == expected);
    ASSERT_TRUE(send_all(late.get(), "set drawer=open\n"));
    EXPECT_EQ("ok\n", receive(late.get(), 3));

    kill(pid_, SIGTERM);
    ASSERT_EQ(0, wait_for_exit());
    EXPECT_NE(std::string::npos, read_file(out_ + "/transcript.txt").find("text \"STILL PRINTING\""));
}

TEST_F(ServeTest, RefusesToReplaceAFileThatIsNotASocket) {
    fs::create_directories(sockets_);
    std::ofstream(sockets_ + "/parallel.sock") << "keep me";
    // Nor does a printer that does not start take what an earlier one left.
    fs::create_directories(out_);
    std::ofstream(out_ + "/transcript.txt") << "earlier\n";
    std::ofstream(out_ + "/serial-bytes.bin") << "earlier";
    std::string printed;
    EXPECT_FALSE(start(true, &printed));
    EXPECT_EQ(1, wait_for_exit());
    EXPECT_NE(std::string::npos, printed.find("parallel.sock exists and is not a socket")) << printed;
    EXPECT_EQ("keep me", read_file(sockets_ + "/parallel.sock"));
    EXPECT_FALSE(fs::exists(sockets_ + "/serial.sock"));
    EXPECT_EQ("earlier\n", read_file(out_ + "/transcript.txt"));
    EXPECT_EQ("earlier", read_file(out_ + "/serial-bytes.bin"));
}

// Its last line says how it ended and where the receipts are.
TEST_F(ServeTest, SaysHowItEndedAndWhereTheReceiptsAre) {
    struct Case {
        bool until_hangup;
        const char* ending;
    };
    for (const Case& c : {Case{true, "every link hung up"}, Case{false, "Terminated"}}) {
        std::string printed;
        ASSERT_TRUE(start(c.until_hangup, &printed)) << printed;
        if (c.until_hangup) {
            ASSERT_TRUE(connect("serial.sock").valid());  // and hangs up at once
        } else {
            kill(pid_, SIGTERM);
        }
        const std::string said = last_words();
        ASSERT_EQ(0, wait_for_exit()) << said;
        EXPECT_EQ(std::string("quenda-virtual-printer: ") + c.ending + "; the receipts are in " + out_ + "\n",
                  said);
    }
}

// A bad setting is refused before the sockets' folder is made.
TEST_F(ServeTest, RefusesABadSettingBeforeMakingTheSockets) {
    std::string printed;
    EXPECT_FALSE(start({"--sockets", sockets_, "--out", out_, "--set", "colour=red"}, &printed));
    EXPECT_EQ(1, wait_for_exit());
    EXPECT_EQ(0u, printed.rfind("quenda-virtual-printer serve: bad setting colour=red: ", 0)) << printed;
    EXPECT_FALSE(fs::exists(sockets_));
}

// Another user is hung up on at every link socket, even one left open to all,
// and what they sent is not printed.
TEST_F(ServeTest, HangsUpOnAnotherUserAtEachLinkSocket) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user takes root";
    ASSERT_EQ(0, chmod(dir_.path().c_str(), 0755));
    ASSERT_EQ(0, mkdir(sockets_.c_str(), 0755));
    std::string printed;
    ASSERT_TRUE(start(false, &printed)) << printed;
    for (const char* name : {"serial.sock", "parallel.sock"}) {
        const std::string path = sockets_ + "/" + name;
        ASSERT_EQ(0, chmod(path.c_str(), 0666));  // as a umask of 000 would have left it
        // 0: hung up on without an answer, 1: answered, 2: could not connect.
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
            std::string why;
            UniqueFd fd = quenda::vprinter::connect_local(path, &why);  // a printer of root's: allowed
            if (!fd.valid()) _exit(2);
            send_all(fd.get(), std::string("\x05\x00", 2) + "FOREIGN\n");
            pollfd p{fd.get(), POLLIN, 0};
            char reply;
            _exit(poll(&p, 1, 20000) == 1 && recv(fd.get(), &reply, 1, 0) == 1 ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": " << status;
    }
    kill(pid_, SIGTERM);
    ASSERT_EQ(0, wait_for_exit());
    EXPECT_EQ("", read_file(out_ + "/serial-bytes.bin"));
    EXPECT_EQ("", read_file(out_ + "/parallel-bytes.bin"));
    EXPECT_EQ(std::string::npos, read_file(out_ + "/transcript.txt").find("FOREIGN"));
}

// No one else can take the printer's socket names: a folder that is a link,
// another user's, or open for others to rename in is refused for the link
// sockets and for the control socket alike, and no socket is left there.
TEST_F(ServeTest, RefusesAFolderWhereAnotherUserCouldTakeTheSockets) {
    const std::string real = dir_ / "real", link = dir_ / "link", open_to_all = dir_ / "open";
    const std::string others = dir_ / "others", group = dir_ / "group";
    ASSERT_EQ(0, mkdir(real.c_str(), 0700));
    ASSERT_EQ(0, symlink(real.c_str(), link.c_str()));
    ASSERT_EQ(0, mkdir(open_to_all.c_str(), 0700));
    ASSERT_EQ(0, chmod(open_to_all.c_str(), 0777));
    ASSERT_EQ(0, mkdir(others.c_str(), 0700));
    const bool root = geteuid() == 0;
    ASSERT_EQ(0, mkdir(group.c_str(), 0700));
    ASSERT_EQ(0, chmod(group.c_str(), 0770));
    if (root) {
        ASSERT_EQ(0, chown(others.c_str(), 65534, 65534));
        ASSERT_EQ(0, chown(group.c_str(), geteuid(), 65534));  // a group the user is not
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* reason;
        std::string untouched;  // where no socket may appear
    };
    const std::vector<Case> cases = {
        {"a symbolic link", {"--sockets", link}, "is a symbolic link", real},
        {"open to all", {"--sockets", open_to_all}, "others may write in it", open_to_all},
        {"control open to all",
         {"--sockets", real, "--control", open_to_all + "/control.sock"},
         "others may write in it",
         open_to_all},
        {"another user's", {"--sockets", others}, "belongs to another user (uid 65534)", others},
        {"another group's to write in", {"--sockets", group}, "others may write in it", group},
    };
    for (const Case& c : cases) {
        if ((c.untouched == others || c.untouched == group) && !root)
            continue;  // root can give a folder away
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", out_, "--until-hangup"});
        std::string printed;
        if (start(args, &printed)) {
            ADD_FAILURE() << c.name << ": it serves";
            kill(pid_, SIGTERM);
        }
        EXPECT_EQ(1, wait_for_exit()) << c.name;
        EXPECT_NE(std::string::npos, printed.find(c.reason)) << c.name << ": " << printed;
        EXPECT_TRUE(fs::is_empty(c.untouched)) << c.name;
        EXPECT_TRUE(fs::is_empty(real)) << c.name;
    }
}

}  // namespace
