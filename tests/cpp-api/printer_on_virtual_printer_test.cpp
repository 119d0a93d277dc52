// quenda::Printer on the virtual printer, through the unchanged libquenda.so:
// one printer at a time, results as exceptions and as codes, the status on
// both links, and the characters a line holds as the printer lays them out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "programs.h"
#include "ttys0_namespace.h"

namespace {

using quenda_test::ScratchDirectory;

// Holds the scratch directory together with the outcome, so that a test can still read the output
// files after the run. The transcript is read from disk again at each call.
struct Probe {
    ScratchDirectory dir;
    quenda_test::Outcome outcome;
    std::string out() const { return dir / "out"; }
    std::string transcript() const { return quenda_test::read_file(out() + "/transcript.txt"); }
    // The transcript's text lines, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> lines;
        const std::string all = transcript();
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find('\n', at);
            // For a last line without a newline, end is npos and substr simply takes the rest.
            const std::string line = all.substr(at, end - at);
            if (line.rfind("text ", 0) == 0) lines.push_back(line);
            // Without this break, npos + 1 would wrap to 0 and the loop would start again from the
            // beginning.
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }
};

// Runs the probe's scenario under quenda-virtual-printer run, with the
// printer's state options; on the parallel link unless told otherwise.
std::unique_ptr<Probe> run_probe(const std::string& scenario, bool parallel,
                                 std::vector<std::string> state = {}, std::string device = "") {
    auto probe = std::make_unique<Probe>();
    std::vector<std::string> argv = {QUENDA_VIRTUAL_PRINTER, "run"};
    // The state options must come before the "--", where they belong to the virtual printer. What
    // follows it is the probe's own command line: its program, the scenario and the device.
    argv.insert(argv.end(), state.begin(), state.end());
    argv.insert(argv.end(), {"--control", probe->dir / "control.sock", "--out", probe->out()});
    if (parallel) argv.push_back("--parallel");
    // A device given by the caller is used as it stands and does not change the link, which is how
    // a test can pass a name that fails to open.
    if (device.empty()) device = parallel ? "/dev/parport0" : "/dev/ttyS0";
    argv.insert(argv.end(), {"--", QUENDA_PRINTER_PROBE, scenario, device});
    probe->outcome = quenda_test::run(argv);
    return probe;
}

TEST(CppPrinter, StatusAnswersTheSameQuestionsOnBothLinks) {
    struct Case {
        std::vector<std::string> state;
        bool parallel;
        const char* expected;
    };
    // Each state is asked for on both links. The numeric code and its text may differ between
    // them, as with 9 and 79 for offline, while the flags after them agree wherever the link can
    // tell.
    const Case cases[] = {
        {{}, false, "24 serial ready ready=1 paper_out=0 near_end=0 offline=0"},
        {{}, true, "144 parallel ready ready=1 paper_out=0 near_end=0 offline=0"},
        {{"--paper=out"}, false, "32 paper out ready=0 paper_out=1 near_end=0 offline=0"},
        {{"--paper=out"}, true, "32 paper out ready=0 paper_out=1 near_end=0 offline=0"},
        {{"--paper=near-end"}, false, "5 paper near end ready=0 paper_out=0 near_end=1 offline=0"},
        // No parallel line tells that the paper is near its end.
        {{"--paper=near-end"}, true, "144 parallel ready ready=1 paper_out=0 near_end=0 offline=0"},
        {{"--offline"}, false, "9 serial offline ready=0 paper_out=0 near_end=0 offline=1"},
        {{"--offline"}, true, "79 parallel offline ready=0 paper_out=0 near_end=0 offline=1"},
        {{"--drawer=open", "--presenter=holding", "--document=present"},
         true,
         "144 parallel ready ready=1 paper_out=0 near_end=0 offline=0 drawer=1 presenter=2 document=1"},
        {{"--drawer=open", "--presenter=holding", "--document=present"},
         false,
         "24 serial ready ready=1 paper_out=0 near_end=0 offline=0 drawer=1 presenter=2 document=1"},
    };
    for (const Case& c : cases) {
        // The serial cases are skipped where /dev/ttyS0 cannot be provided; the parallel ones
        // still run.
        if (!c.parallel && !quenda_ns::ttys0_namespace_unavailable().empty()) continue;
        const auto probe = run_probe("status", c.parallel, c.state);
        ASSERT_EQ(0, probe->outcome.exit_status) << probe->outcome.err;
        // Finding the text at position 0 makes this a prefix match, so the cases that end at
        // offline= leave the drawer, presenter and document fields unchecked.
        EXPECT_EQ(0u, probe->outcome.out.rfind(c.expected, 0)) << probe->outcome.out;
    }
    // Unless the state says otherwise: drawer closed, presenter empty, no document.
    const auto plain = run_probe("status", true);
    EXPECT_NE(std::string::npos, plain->outcome.out.find(" drawer=2 presenter=1 document=0\n"))
        << plain->outcome.out;
}

// The three lines follow one scenario: a second printer is refused while the first is open, a move
// hands the open port over, and a cut through the emptied first one returns 0.
TEST(CppPrinter, OnePrinterAtATimeAndAMovedFromOneIsClosed) {
    const auto probe = run_probe("one-printer", true);
    ASSERT_EQ(0, probe->outcome.exit_status) << probe->outcome.err;
    EXPECT_EQ(
        "second: a port is open already in this process: the library drives one printer; close it first\n"
        "first open=0, moved open=1\n"
        "first: CutPaper(1) returned 0: no port is open (this Printer is closed)\n",
        probe->outcome.out);
    // Neither the refused printer nor the moved-from one sent anything.
    EXPECT_EQ((std::vector<std::string>{"text \"moved\"", "text \"again\""}), probe->texts());
    // texts() keeps only the text lines, so a cut has to be looked for in the whole transcript.
    EXPECT_EQ(std::string::npos, probe->transcript().find("cut"));
}

TEST(CppPrinter, AFailedOpenSaysWhy) {
    struct Case {
        const char* device;
        const char* why;
    };
    // The first name is refused for its prefix alone. The second has an allowed prefix, so it gets
    // as far as the system's own error for a file that does not exist.
    const Case cases[] = {
        {"/dev/ttyUSB0",
         "the name must begin with /dev/ttyS (a serial port) or /dev/parport (a parallel port)"},
        {"/dev/ttyS0-absent", "/dev/ttyS0-absent: No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto probe = run_probe("open-fails", true, {}, c.device);
        ASSERT_EQ(0, probe->outcome.exit_status) << probe->outcome.err;
        const std::string message = "InitializePort(\"" + std::string(c.device) +
                                    "\") returned 0: the port reported a failure (" + c.why + ")";
        // Both ways of opening must give the same message. Exit status 0 above shows that the
        // probe handled both failures itself.
        EXPECT_EQ("try_open: " + message + "\nconstructor: " + message + "\n", probe->outcome.out);
    }
}

TEST(CppPrinter, ALetterTheCodePageLacksIsRefusedBeforeAnythingIsSentOrTransliterated) {
    const auto probe = run_probe("unmappable", true);
    ASSERT_EQ(0, probe->outcome.exit_status) << probe->outcome.err;
    EXPECT_EQ("refused: the letter \"€\" (U+20AC) at byte 11 is not in the printer's code page (CP850)\n",
              probe->outcome.out);
    // A single text line proves that the refused attempt sent nothing, not even the "Total 9,43 "
    // ahead of the euro sign. The line that did arrive has EUR in its place.
    EXPECT_EQ((std::vector<std::string>{"text \"Total 9,43 EUR\""}), probe->texts());
}

TEST(CppPrinter, ResultsAsExceptionsOrAsCodes) {
    const auto probe = run_probe("codes", true);
    ASSERT_EQ(0, probe->outcome.exit_status) << probe->outcome.err;
    const std::string refused =
        "returned -2: an argument out of range, or refused for the configured printer model";
    // CutPaper(7) comes first as an exception, with its function, argument, code and message
    // between bars, and then as a returned code with the same message. The euro line has the same
    // code -2 but adds the letter as the reason. After ClosePort() the code is 0, so a closed port
    // can be told from a refused argument.
    EXPECT_EQ(
        "thrown: CutPaper | 7 | -2 | CutPaper(7) " + refused + "\n" + "cut 7: ok=0 code=-2 CutPaper(7) " +
            refused + "\n" + "euro: ok=0 code=-2 FormatTX(\"€\\n\", 1, 0, 0, 0, 0) " + refused +
            " (the letter \"€\" (U+20AC) at byte 0 is not in the printer's code page (CP850))\n"
            "cut: ok=1 code=1 CutPaper(1) returned 1: done\n"
            "close: ok=1 code=1 ClosePort() returned 1: done\n"
            "closed: ok=0 code=0 FormatTX(\"after\\n\", 1, 0, 0, 0, 0) returned 0: no port is open (this "
            "Printer is closed)\n",
        probe->outcome.out);
    // Only the one cut that was accepted reached the printer.
    EXPECT_TRUE(probe->texts().empty());
    // This is the trace of CutPaper(1). The absence of text lines shows that neither the euro sign
    // nor "after" was sent.
    EXPECT_NE(std::string::npos, probe->transcript().find("1B 77  full cut"));
}

TEST(CppPrinter, AccentedLettersArriveAsTheirCp850BytesAndAreDrawnAsSuch) {
    const auto probe = run_probe("accents", true);
    ASSERT_EQ(0, probe->outcome.exit_status) << probe->outcome.err;
    EXPECT_EQ((std::vector<std::string>{"text \"Pão Açúcar Café\"", "text \"Pão Açúcar Café\"",
                                        "text \"Pao Acucar Cafe\""}),
              probe->texts());
    const std::vector<std::string> pages = quenda_test::png_files(probe->out());
    // Stops the test here if a page is missing, since the lines below index all three.
    ASSERT_EQ(3u, pages.size());
    // The page of the UTF-8 text is the page of the CP850 bytes, and the accents are on it.
    EXPECT_EQ(quenda_test::read_file(pages[1]), quenda_test::read_file(pages[0]));
    // The third page has the plain letters. If it matched the first, the equality above would also
    // hold for a printer that draws no accents.
    EXPECT_NE(quenda_test::read_file(pages[2]), quenda_test::read_file(pages[0]));
}

// Shows by page height that a full line fits and one character more does not: a text that wraps
// needs a second line and makes a taller page.
TEST(CppPrinter, ALineHoldsAsManyCharactersAsThePrinterLaysOutOnOne) {
    const auto probe = run_probe("per-line", true);
    ASSERT_EQ(0, probe->outcome.exit_status) << probe->outcome.err;
    const std::vector<std::string> pages = quenda_test::png_files(probe->out());
    // Three letter types, expanded or not: 1 letter, a full line, one more.
    ASSERT_EQ(18u, pages.size());
    // Pages come in threes, and 3 letter types times 2 widths times 3 pages makes the 18 asserted
    // above, so i + 2 stays in range. In the first group, page 0 has one letter, page 1 a full
    // line and page 2 one character more.
    for (std::size_t i = 0; i < pages.size(); i += 3) {
        const int one = quenda_test::png_size(pages[i]).height;
        SCOPED_TRACE("pages from " + pages[i]);
        // Two pages of height 0 would also count as equal in the next check.
        EXPECT_GT(one, 0);
        EXPECT_EQ(one, quenda_test::png_size(pages[i + 1]).height);
        EXPECT_GT(quenda_test::png_size(pages[i + 2]).height, one);
    }
}

}  // namespace
