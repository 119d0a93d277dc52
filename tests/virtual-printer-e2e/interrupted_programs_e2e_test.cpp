// Programs interrupted while they print on the virtual printer, over the
// unchanged libquenda.so and its real serial layer and libieee1284 calls:
// every one ends with exit status 99 (or, outside an open port, the default
// death of the signal), and none crashes or hangs. In the sanitizer build
// any report of the sanitizers ends a program with another status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "ttys0_namespace.h"

namespace {

using quenda_test::Outcome;
using quenda_test::ScratchDirectory;

struct Link {
    const char* name;
    bool parallel;
    const char* device;
};

void PrintTo(const Link& link, std::ostream* os) { *os << link.name; }

class InterruptedProgram : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        if (!GetParam().parallel && !quenda_ns::ttys0_namespace_unavailable().empty())
            GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
    }

    // Runs PROGRAM ARGS... on the virtual printer over the case's link.
    Outcome run_on_printer(std::vector<std::string> program) {
        std::vector<std::string> argv = {QUENDA_E2E_VIRTUAL_PRINTER, "run",   "--control",
                                         dir_ / "control.sock",      "--out", dir_ / "out"};
        if (GetParam().parallel) argv.push_back("--parallel");
        argv.push_back("--");
        argv.insert(argv.end(), program.begin(), program.end());
        return quenda_test::run(argv);
    }

    ScratchDirectory dir_;
};

TEST_P(InterruptedProgram, ClosingThePortAgainInAnExitHandlerFindsNothingToClose) {
    Outcome outcome = run_on_printer({QUENDA_E2E_CLEANUP_PROBE, "exit-handler", GetParam().device});
    EXPECT_EQ(99, outcome.exit_status) << outcome.err;
    EXPECT_NE(std::string::npos, outcome.err.find("at exit: ClosePort 0\n")) << outcome.err;
    EXPECT_EQ(std::string::npos, outcome.err.find("Sanitizer")) << outcome.err;
}

TEST_P(InterruptedProgram, SigintAndSigtermBackToBackEndItOnceWith99) {
    Outcome outcome = run_on_printer({QUENDA_E2E_CLEANUP_PROBE, "both-signals", GetParam().device});
    EXPECT_EQ(99, outcome.exit_status) << outcome.err;
    EXPECT_EQ(std::string::npos, outcome.err.find("Sanitizer")) << outcome.err;
}

// A bounded stress run: a few hundred interruptions at random moments.
using InterruptedProgramStress = InterruptedProgram;

TEST_P(InterruptedProgramStress, SignalsAtRandomMomentsEndEveryRunWell) {
    Outcome outcome = run_on_printer({QUENDA_E2E_SIGNAL_STRESS, GetParam().device, "200", "20261221"});
    EXPECT_EQ(0, outcome.exit_status) << outcome.out << outcome.err;
    EXPECT_EQ(std::string::npos, outcome.err.find("Sanitizer")) << outcome.err;
    RecordProperty("counts", outcome.out);
    std::printf("%s: %s", GetParam().name, outcome.out.c_str());
}

const auto kBothLinks =
    ::testing::Values(Link{"Serial", false, "/dev/ttyS0"}, Link{"Parallel", true, "/dev/parport0"});
std::string link_name(const ::testing::TestParamInfo<Link>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BothLinks, InterruptedProgram, kBothLinks, link_name);
INSTANTIATE_TEST_SUITE_P(BothLinks, InterruptedProgramStress, kBothLinks, link_name);

}  // namespace
