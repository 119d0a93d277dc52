// The fronts, with a scripted printer behind them and the real libquenda in the program.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "control_channel.h"
#include "front_test_support.h"
#include "local_socket.h"
#include "programs.h"
#include "run_front.h"
#include "scripted_printer.h"
#include "ttys0_namespace.h"

namespace {

using quenda::vprinter::ControlSession;
using quenda::vprinter::RunOptions;
using quenda_test::CapturedStdout;
using quenda_test::options_for;
using quenda_test::ScratchDirectory;
using quenda_test::ScriptedPrinter;
using quenda_test::serial_unavailable;

// One row of the link test: how to reach the printer, what to change while the program runs, and
// what must come out at either end.
struct LinkCase {
    const char* name;
    bool parallel;
    const char* device;
    const char* change;  // sent over the control socket while running
    const char* output;  // what the program prints
    // This is a std::string and not a const char* because the serial bytes contain zeros, where a
    // C string would end.
    std::string wire;    // what the printer received
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name and
// not as a dump of the struct's bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class FrontLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(FrontLinkTest, BytesArriveInOrderAndStatusFollowsTheControlSocket) {
    const LinkCase& c = GetParam();
    // Only the serial case needs a private /dev/ttyS0, so the parallel case still runs where mount
    // namespaces are refused.
    if (!c.parallel && serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    ScriptedPrinter printer;
    std::string error;
    CapturedStdout out;
    // The probe gets the device and the change as its arguments. The return value is the program's
    // own exit status, or -1 with a text in error when the run itself failed.
    int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, c.parallel, {QUENDA_TEST_PROBE, c.device, c.change}), printer, &error);
    std::string printed = out.finish();
    ASSERT_EQ(0, status) << error;
    EXPECT_EQ(c.output, printed);
    EXPECT_EQ(c.wire, printer.received);
    EXPECT_EQ(dir.path() + "/out", printer.rendered_to);
}

// The wire string is given its length of 6 because it holds zero bytes: A, B, then 05 00 for each
// of the two status reads. For the parallel case, 0x78 is NACK 0x40, PERROR 0x20, SELECT 0x10 and
// NFAULT 0x08 added up, so the change only adds PERROR to the 0x58 of the first read.
INSTANTIATE_TEST_SUITE_P(BothLinks, FrontLinkTest,
                         ::testing::Values(
                             // Serial: reply 01 reads 24, reply 02 reads 32; each read is 05 00.
                             LinkCase{"serial", false, "/dev/ttyS0", "reply=2", "status 24\nstatus 32\n",
                                      std::string("AB\x05\0\x05\0", 6)},
                             // Parallel: NACK|SELECT|NFAULT reads 144; with PERROR as well, 48.
                             // Nothing is sent for a status read there.
                             LinkCase{"parallel", true, "/dev/parport0", "lines=0x78",
                                      "status 144\nstatus 48\n", "AB"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 4 is the probe's own exit status, passed through. A run that failed by itself would give -1,
// so this shows that the refusal reached the program over the control socket while the run stayed
// intact.
TEST(Front, ARefusedChangeIsReportedToTheAskingProgram) {
    ScratchDirectory dir;
    ScriptedPrinter printer;
    std::string error;
    CapturedStdout out;
    int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, true, {QUENDA_TEST_PROBE, "/dev/parport0", "colour=red"}), printer, &error);
    out.finish();
    EXPECT_EQ(4, status) << error;
    // The scripted printer records a change before it is judged, so applied lists refused settings
    // as well.
    EXPECT_EQ(std::vector<std::string>{"colour=red"}, printer.applied);
}

// A program killed by a signal is reported as a shell would do it, 128 plus the signal number:
// SIGTERM is 15, so the last case gives 143. There $$ is the shell itself, so it is the program
// that dies and not a child of it.
TEST(Front, TheProgramsExitStatusComesBack) {
    struct Case {
        const char* script;
        int status;
    };
    for (const Case& c : {Case{"exit 0", 0}, Case{"exit 7", 7}, Case{"kill -TERM $$", 128 + SIGTERM}}) {
        ScratchDirectory dir;
        ScriptedPrinter printer;
        std::string error;
        EXPECT_EQ(c.status, quenda::vprinter::run_on_virtual_printer(
                                options_for(dir, true, {"/bin/sh", "-c", c.script}), printer, &error))
            << c.script << ": " << error;
    }
}

// Both runs share one directory, so the parallel run also depends on the serial one having given
// up control.sock. Where serial is unavailable that half is passed over and the parallel half is
// still checked.
TEST(Front, TheProgramSeesTheControlSocketAndNoStandinUnlessParallel) {
    ScratchDirectory dir;
    for (bool parallel : {false, true}) {
        if (!parallel && serial_unavailable()) continue;
        ScriptedPrinter printer;
        std::string error;
        CapturedStdout out;
        // The shell's :+ form prints "set" only if the variable has a non-empty value. The second
        // line is therefore empty on a serial run, and the test need not know the path of the
        // parallel socket.
        int status = quenda::vprinter::run_on_virtual_printer(
            options_for(
                dir, parallel,
                {"/bin/sh", "-c", "echo \"$QUENDA_VP_CONTROL\"; echo \"${QUENDA_VP_PARALLEL_SOCKET:+set}\""}),
            printer, &error);
        EXPECT_EQ(0, status) << error;
        EXPECT_EQ((dir / "control.sock") + "\n" + (parallel ? "set\n" : "\n"), out.finish());
    }
}

// Each block breaks one precondition of a run and expects -1 with a text that names the cause. All
// use the parallel link, so none needs a mount namespace.
TEST(Front, SetUpFailuresAreReportedBeforeAnythingRuns) {
    ScratchDirectory dir;
    {
        ScriptedPrinter printer;
        RunOptions options = options_for(dir, true, {"/bin/true"});
        // A good setting comes first, so the error has to name the one that was refused and not
        // merely the first in the list.
        options.assignments = {"reply=4", "colour=red"};
        std::string error;
        EXPECT_EQ(-1, quenda::vprinter::run_on_virtual_printer(options, printer, &error));
        EXPECT_NE(std::string::npos, error.find("bad setting colour=red")) << error;
        // An empty path shows that a run refused at this stage does not go on to render.
        EXPECT_TRUE(printer.rendered_to.empty());
    }
    {
        ScriptedPrinter printer;
        std::string error;
        EXPECT_EQ(-1, quenda::vprinter::run_on_virtual_printer(
                          options_for(dir, true, {"/nonexistent/program"}), printer, &error));
        EXPECT_NE(std::string::npos, error.find("cannot run /nonexistent/program")) << error;
    }
    {
        ScriptedPrinter printer;
        RunOptions options = options_for(dir, true, {"/bin/true"});
        options.standin = dir.path() + "/missing.so";
        std::string error;
        EXPECT_EQ(-1, quenda::vprinter::run_on_virtual_printer(options, printer, &error));
        EXPECT_NE(std::string::npos, error.find("no libieee1284 stand-in")) << error;
    }
    {
        // A printer already serving that control socket is left alone.
        std::string ignored;
        // The listener stays open until the end of the block, so somebody is still listening on
        // the path when the run tries to take it.
        auto live = quenda::vprinter::listen_local(dir / "control.sock", &ignored);
        ASSERT_TRUE(live.valid()) << ignored;
        ScriptedPrinter printer;
        std::string error;
        EXPECT_EQ(-1, quenda::vprinter::run_on_virtual_printer(options_for(dir, true, {"/bin/true"}), printer,
                                                               &error));
        EXPECT_NE(std::string::npos, error.find("another virtual printer")) << error;
    }
    {
        // Nor is a file that is no socket: it is the user's, not a stale one.
        ScratchDirectory other;
        { std::ofstream(other / "control.sock") << "keep me"; }
        ScriptedPrinter printer;
        std::string error;
        EXPECT_EQ(-1, quenda::vprinter::run_on_virtual_printer(options_for(other, true, {"/bin/true"}),
                                                               printer, &error));
        EXPECT_NE(std::string::npos, error.find("is not a socket")) << error;
        // Reading the text back shows that the file was neither replaced nor truncated. It was
        // closed before the run, so its content was already on disk.
        std::ifstream kept(other / "control.sock");
        std::string content;
        std::getline(kept, content);
        EXPECT_EQ("keep me", content);
    }
}

// A listening TCP socket on the loopback, for a --web port that is taken.
struct TakenPort {
    // Binding to port 0 lets the kernel choose a free port, and getsockname then tells which one
    // it was. If any step fails, port stays 0, which the user of this struct must check for before
    // relying on it.
    TakenPort() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd.valid() && bind(fd.get(), reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            listen(fd.get(), 1) == 0 &&
            getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    // Held for the life of the object, which is what keeps the port taken. Close-on-exec keeps the
    // programs a test starts from inheriting the listener.
    quenda::vprinter::UniqueFd fd{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    int port = 0;
};

// Runs the built command as a process of its own against a directory that already holds output.
// Every run that fails before its program starts must leave both files as they were, and only the
// one that starts may clear them.
TEST(RunCommand, TheEarlierOutputStaysUntilTheRunReallyStarts) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    const std::string out = dir / "out";
    ASSERT_EQ(0, mkdir(out.c_str(), 0700));
    const std::string transcript = out + "/transcript.txt", page = out + "/page-001.png";
    ASSERT_TRUE(std::ofstream(transcript) << "earlier\n");
    ASSERT_TRUE(std::ofstream(page) << "earlier");
    const TakenPort taken;
    ASSERT_NE(0, taken.port);
    // Options already in the environment are kept and the new one is added after a colon:
    // detect_leaks=0 becomes detect_leaks=0:verify_asan_link_order=0. Without it, an
    // AddressSanitizer build would refuse to start with another library preloaded ahead of its
    // runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::vector<std::string> no_namespace = {
        std::string("LD_PRELOAD=") + QUENDA_TEST_UNSHARE_FAILS,
        "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        int status;
    };
    // A bare unknown option is a usage error and gives 2. With a value, --bogus=1 is read as the
    // setting bogus=1, which the printer refuses, and that gives 1 like the other failures to
    // start.
    const Case cases[] = {
        {"an unknown option", {"--bogus", "--", "true"}, {}, 2},
        {"an unknown setting", {"--bogus=1", "--", "true"}, {}, 1},
        {"a program that cannot run", {"--", "/nonexistent/program"}, {}, 1},
        {"a --web port in use", {"--web", std::to_string(taken.port), "--", "true"}, {}, 1},
        {"no namespace", {"--", "true"}, no_namespace, 1},
        {"a control path that is no socket", {"--control", transcript, "--", "true"}, {}, 1},
    };
    // The case's arguments go after the fixed ones, so they can end with "--" and the program. The
    // case that names its own --control relies on the later one taking the place of the first.
    auto run = [&](const std::vector<std::string>& args, const std::vector<std::string>& environment) {
        std::vector<std::string> argv = {QUENDA_TEST_VIRTUAL_PRINTER, "run",   "--control",
                                         dir / "control.sock",        "--out", out};
        argv.insert(argv.end(), args.begin(), args.end());
        return quenda_test::run(argv, {}, environment);
    };
    // The files are not written anew between cases, so a case that cleared them would make all
    // later ones fail too. The first name reported is then the one to look at.
    for (const Case& c : cases) {
        const quenda_test::Outcome outcome = run(c.args, c.environment);
        EXPECT_EQ(c.status, outcome.exit_status) << c.name << ": " << outcome.err;
        EXPECT_EQ("earlier\n", quenda_test::read_file(transcript)) << c.name;
        EXPECT_EQ("earlier", quenda_test::read_file(page)) << c.name;
    }
    // One that starts clears them before the program prints.
    const quenda_test::Outcome started = run({"--", "true"}, {});
    EXPECT_EQ(0, started.exit_status) << started.err;
    EXPECT_EQ("", quenda_test::read_file(transcript));
    struct stat st {};
    // lstat does not follow links, so even a dangling link left under the page's name would count
    // as still there.
    EXPECT_NE(0, lstat(page.c_str(), &st)) << "the earlier page is still there";
}

TEST(Front, AProcessLeftFloodingThePortDoesNotKeepTheRunFromEnding) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    const std::string fifo = dir.path() + "/flooding", pid_file = dir.path() + "/flooder.pid";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // The program starts a flooder that copies into the fifo what it writes to
    // the port, and exits once 100000 bytes have gone by: the flooder is then
    // writing to the port still, and goes on after the program.
    ScriptedPrinter printer;
    std::string error;
    // In the shell, $! is the last process of the pipeline, so the file holds the pid of tee. When
    // head has its 100000 bytes it closes the fifo, and tee -p carries on after that broken pipe
    // where a plain tee would be killed by it. That is what leaves a writer on the port once the
    // program has gone.
    const std::string script = "yes | tee -p '" + fifo + "' > /dev/ttyS0 & echo $! > '" + pid_file +
                               "'; head -c 100000 '" + fifo + "' > /dev/null";
    const int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, false, {"/bin/sh", "-c", script}), printer, &error);
    // The run has closed the port, which ends the flooder; make sure of it.
    std::ifstream pid_in(pid_file);
    pid_t flooder = 0;
    // The pid must be above zero, since kill with 0 would signal the test's own process group.
    // This clean-up comes before the ASSERT lines because a failing one returns from the test at
    // once.
    if (pid_in >> flooder && flooder > 0) kill(flooder, SIGTERM);
    unlink(fifo.c_str());
    unlink(pid_file.c_str());

    ASSERT_EQ(0, status) << error;
    ASSERT_FALSE(printer.received.empty());
    // What arrived is the flood, in order and whole up to where it was cut.
    std::string expected;
    while (expected.size() < printer.received.size()) expected += "y\n";
    // The flood can be cut in the middle of a line, so the pattern is built at least as long as
    // what came and then trimmed. For 3 bytes, "y\ny\n" is cut to "y\ny".
    expected.resize(printer.received.size());
    EXPECT_TRUE(printer.received == expected);
    EXPECT_EQ(dir.path() + "/out", printer.rendered_to);
}

// Takes its time over every chunk received, so that a program writing to the
// port is done long before the printer is done reading.
class SlowPrinter : public ScriptedPrinter {
public:
    // The delay comes before the base class records the chunk, so the bytes pile up on the way
    // while the program is already finishing.
    void receive(const std::uint8_t* data, std::size_t count) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ScriptedPrinter::receive(data, count);
    }
};

// The counterpart of the flooding test: here the writer is gone when the run ends, and all it left
// behind in the port must still be read before the printer renders.
TEST(Front, AProgramThatWrites64KiBAndExitsAtOnceLosesNothing) {
    if (serial_unavailable())
        GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    ScratchDirectory dir;
    // Numbers in order, so that a lost or repeated stretch shows.
    std::string data;
    // The numbers 0 to 12774, each with a space, make 65540 characters. The cut to 65536 drops the
    // last four, so the data ends in "12".
    for (int i = 0; data.size() < 64 * 1024; ++i) data += std::to_string(i) + ' ';
    data.resize(64 * 1024);
    const std::string file = dir.write("data", data);
    SlowPrinter printer;
    std::string error;
    const int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, false, {"/bin/sh", "-c", "cat '" + file + "' > /dev/ttyS0"}), printer, &error);
    ASSERT_EQ(0, status) << error;
    // The size is compared by itself because the plain true or false of the next check would not
    // tell how much was lost.
    EXPECT_EQ(data.size(), printer.received.size());
    EXPECT_TRUE(printer.received == data);
}

TEST(Front, ARenderingFailureIsNotReportedAsSuccess) {
    ScratchDirectory dir;
    ScriptedPrinter printer;
    printer.render_fails = true;
    std::string error;
    // The program exits with 0, so the -1 comes from the rendering after it, and the printer's own
    // error text has to arrive unchanged.
    EXPECT_EQ(
        -1, quenda::vprinter::run_on_virtual_printer(options_for(dir, true, {"/bin/true"}), printer, &error));
    EXPECT_EQ("cannot render", error);
}

// Runs the set command from inside a run, as a user's script would. Each call is followed by an
// echo of its exit status, which also makes the script end with 0 although two of the calls fail.
TEST(SetCommand, ChangesTheRunningPrinterAndSaysWhatWasRefused) {
    ScratchDirectory dir;
    ScriptedPrinter printer;
    std::string error;
    const std::string set = std::string("'") + QUENDA_TEST_VIRTUAL_PRINTER + "' set ";
    // The first two find the printer through the environment the run gave
    // the program; the last names a socket where no printer listens.
    const std::string script = set + "reply=2 lines=0x78; echo \"rc=$?\"; " + set +
                               "reply=3 colour=red 2>&1; echo \"rc=$?\"; " + set + "--control '" +
                               dir.path() + "/none.sock' reply=5 2>&1; echo \"rc=$?\"";
    CapturedStdout out;
    const int status = quenda::vprinter::run_on_virtual_printer(
        options_for(dir, true, {"/bin/sh", "-c", script}), printer, &error);
    const std::string printed = out.finish();
    ASSERT_EQ(0, status) << error;
    EXPECT_EQ(
        "rc=0\n"
        "quenda-virtual-printer set: colour=red: error: not a setting of this printer\nrc=1\n"
        "quenda-virtual-printer set: no virtual printer at " +
            dir.path() + "/none.sock: No such file or directory\nrc=1\n",
        printed);
    // The settings of one call are sent one by one and are not undone together: reply=3 stays in
    // force although colour=red after it was refused. The reply=5 is absent because it was sent to
    // a socket that does not exist.
    EXPECT_EQ((std::vector<std::string>{"reply=2", "lines=0x78", "reply=3", "colour=red"}), printer.applied);
    EXPECT_EQ(3, printer.reply);
    EXPECT_EQ(0x78, printer.lines);
}

TEST(Standin, WithoutAVirtualPrinterTheParallelPortDoesNotOpen) {
    const quenda_test::Outcome probe =
        quenda_test::run({QUENDA_TEST_PROBE, "/dev/parport0"}, {},
                         {"QUENDA_VP_PARALLEL_SOCKET", std::string("LD_PRELOAD=") + QUENDA_TEST_STANDIN,
                          "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(3, probe.exit_status) << probe.err;  // InitializePort refused
}

TEST(Standin, DoesNotPrintOnAParallelSocketServedByAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user takes root";
    ScratchDirectory dir;
    // The other user needs to own the directory to be able to create a socket in it.
    ASSERT_EQ(0, chown(dir.path().c_str(), 65534, 65534));
    // Who listens is who made the listening socket listen.
    const std::string path = dir / "parallel.sock";
    // The kernel records the credentials a connecting client can ask for when listen is called, so
    // socket, bind and listen all run under the other user's effective id.
    ASSERT_EQ(0, seteuid(65534));
    quenda::vprinter::UniqueFd impostor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool listening = bind(impostor.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           listen(impostor.get(), 1) == 0;
    // Root is taken back before the result is checked. An ASSERT that failed earlier would return
    // with the wrong user id and disturb the tests that follow in this process.
    ASSERT_EQ(0, seteuid(0));
    ASSERT_TRUE(listening);
    const quenda_test::Outcome probe = quenda_test::run(
        {QUENDA_TEST_PROBE, "/dev/parport0"}, {},
        {"QUENDA_VP_PARALLEL_SOCKET=" + path, std::string("LD_PRELOAD=") + QUENDA_TEST_STANDIN,
         "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(3, probe.exit_status) << probe.err;  // InitializePort refused
}

TEST(ControlSession, AnswersEachCompletedLineInOrder) {
    ScriptedPrinter printer;
    ControlSession session(printer);
    // Seven bytes without a newline give no answer yet. The session has to keep them, since the
    // next call starts with the rest of the same word.
    EXPECT_EQ("", session.receive("set rep", 7));
    // The first line completes "set reply=4". The second shows that blanks around a request and a
    // carriage return before the newline do not matter, and the last two that a bad line gets its
    // own answer and does not end the session.
    std::string rest = "ly=4\n  set lines=0x10 \r\nhello\nset colour=red\n";
    EXPECT_EQ(
        "ok\nok\nerror: unknown request (expected: set KEY=VALUE)\nerror: not a setting of this printer\n",
        session.receive(rest.data(), rest.size()));
    EXPECT_EQ(4, printer.reply);
    EXPECT_EQ(0x10, printer.lines);
    // The first line is 5004 characters long and gets a single error. The session then picks up
    // after its newline, so the request behind it in the same buffer still takes effect.
    std::string huge = "set " + std::string(5000, 'x') + "\nset reply=9\n";
    EXPECT_EQ("error: line too long\nok\n", session.receive(huge.data(), huge.size()));
    EXPECT_EQ(9, printer.reply);
}

// One command line and what it must parse to. The fields after ok count only when ok is true.
struct ParseCase {
    std::vector<std::string> args;
    bool ok;
    std::vector<std::string> assignments;
    std::vector<std::string> program;
    bool parallel;
    const char* out_dir;
};

TEST(RunArguments, StateOptionsBecomeAssignmentsInOrder) {
    // The program starts after "--" or at the first argument that is no option, and what follows
    // belongs to it, as with --x. A bare --offline becomes offline=yes, but a bare --parallel
    // selects the link, while --parallel=yes is passed on as a setting and leaves the link serial.
    // Without --out the directory is "receipts". The refused rows lack a program, use an unknown
    // bare option, or give --out no value or an empty one.
    const ParseCase cases[] = {
        {{"--drawer=open", "--set", "paper=out", "--offline", "--", "prog", "--x"},
         true,
         {"drawer=open", "paper=out", "offline=yes"},
         {"prog", "--x"},
         false,
         "receipts"},
        {{"--parallel", "--out", "/tmp/o", "--document=after:3", "prog"},
         true,
         {"document=after:3"},
         {"prog"},
         true,
         "/tmp/o"},
        {{"--set=presenter=holding", "--out=d", "--", "a", "b"},
         true,
         {"presenter=holding"},
         {"a", "b"},
         false,
         "d"},
        {{"--drawer=open"}, false, {}, {}, false, ""},
        {{"--bogus", "--", "prog"}, false, {}, {}, false, ""},
        {{"--out"}, false, {}, {}, false, ""},
        {{"--out=", "prog"}, false, {}, {}, false, ""},
        {{"--parallel=yes", "prog"}, true, {"parallel=yes"}, {"prog"}, false, "receipts"},
    };
    for (const ParseCase& c : cases) {
        // New options for each case, so a default such as the output directory is tested and not
        // left over from the row before.
        RunOptions options;
        std::string error;
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        ASSERT_EQ(c.ok, quenda::vprinter::parse_run_arguments(c.args, &options, &error)) << joined << error;
        // A refused command line only has to explain itself; what it may have put into options by
        // then is not checked.
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << joined;
            continue;
        }
        EXPECT_EQ(c.assignments, options.assignments) << joined;
        EXPECT_EQ(c.program, options.program) << joined;
        EXPECT_EQ(c.parallel, options.parallel) << joined;
        EXPECT_EQ(c.out_dir, options.out_dir) << joined;
    }
}

}  // namespace
