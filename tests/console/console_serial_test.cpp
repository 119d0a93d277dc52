// The console with a printer on "/dev/ttyS0", a pseudo-terminal in a private mount namespace.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "byte_strings.h"
#include "console_session.h"
#include "console_texts.h"
#include "printer_responder.h"
#include "programs.h"
#include "pseudo_terminal.h"
#include "ttys0_namespace.h"

namespace {

using namespace quenda_test;
using namespace quenda_test::text;

// Typed before every case's own input by expect_session. The name is the real device's, but
// run_on_line passes the pseudo-terminal's slave to ConsoleSession, which has it bound over
// /dev/ttyS0 for the console alone.
const std::string kOpenTtyS0 = "1\n/dev/ttyS0\n";

// Letter type 1 (or 2) with every style off; the reset after the text is the same.
const std::string kPlainStyle =
    bytes({0x1B, 0x57, 0x00, 0x12, 0x1B, 0x35, 0x1B, 0x2D, 0x00, 0x1B, 0x57, 0x00, 0x1B, 0x46});
// Holds the same commands in the same order as kPlainStyle, with the styles on. 1B 57 comes twice
// in both: first with 00, then with the value for this text, here 01. It is expected only before
// the text; the reset after it is kPlainStyle.
const std::string kCondensedAllStyles =
    bytes({0x1B, 0x57, 0x00, 0x1B, 0x0F, 0x00, 0x1B, 0x34, 0x1B, 0x2D, 0x01, 0x1B, 0x57, 0x01, 0x1B, 0x45});
// Expected only in sessions that turned waiting on with option 13. With FormatTX it comes after
// the text and before the style reset, not at the very end.
const std::string kEndOfJob = bytes({0x03});
// Each request uses up one byte of LineCase::replies. When none is left the console gets no
// answer, which option 7 shows as -2.
const std::string kStatusRequest = bytes({0x05, 0x00});
// The closing 1B 62 00 is expected even when no reply comes: ReadDrawerStatusNoReply compares
// against this same string.
const std::string kDrawerQuery = bytes({0x1B, 0x62, 0x01}) + kStatusRequest + bytes({0x1B, 0x62, 0x00});

// One session: open /dev/ttyS0 with option 1, then `input`, then the end of
// input. `output` is what comes after the open's result and the next menu,
// up to the last menu; `wire` is everything the printer received.
struct LineCase {
    // Becomes part of the GoogleTest test name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    // Needs no final 99, because the end of input also ends the console with status 0.
    std::string input;
    // Taken in order: CheckPaperInPresenterPaperIn gives 00 to its first request and 04 to its
    // second. Empty means a printer that never answers.
    std::string replies;  // the printer's reply bytes, one per status request
    // Holds a menu between two options but not the last one, which expect_session adds. For
    // "13\n1\n14\n" it is the waiting prompt, its result and one menu; option 14 itself shows
    // nothing.
    std::string output;
    // Counted from the open on, so an empty string also states that opening the port sends
    // nothing.
    std::string wire;
};

// GoogleTest prints a failing parameter through this; the name says more than a dump of its
// strings.
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

// Gives each test its own pseudo-terminal and scratch directory. The console opens the slave side
// as its serial port, while the test plays the printer on the master side and records the bytes
// that arrive.
class ConsoleOnSerialLine : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty answer means that the namespace can be made. The check comes before the
        // assertions, so a machine that cannot make one skips these tests instead of failing them.
        if (!quenda_ns::ttys0_namespace_unavailable().empty())
            GTEST_SKIP() << "no private mount namespace here: " << quenda_ns::ttys0_namespace_unavailable();
        // A failed assertion here keeps the test body from running, so the bodies use the line and
        // the directory without checking them again.
        ASSERT_TRUE(pty_.ok());
        ASSERT_TRUE(files_.ok());
    }

    struct LineRun {
        std::string output;
        std::string wire;
        // Stays -1 when the console did not start, and is -1 when it had to be killed. WIFEXITED
        // is false for that value, so expect_session fails in both cases.
        int status = -1;
        // Set by PrinterResponder::finish; true once every holder of the slave has let go of it.
        bool hung_up = false;
    };

    // Types the whole input at once, closes it, and collects both sides of the session: what the
    // console showed and what the printer received.
    LineRun run_on_line(const std::string& input, const std::string& replies) {
        LineRun run;
        {
            ConsoleSession console(pty_.slave_path());
            // Started after the fork, so the child is never forked from a
            // process with a second thread.
            PrinterResponder printer(pty_.master(), replies);
            // The slave is closed and the responder finished below whether or not the console
            // started, so a failed start still ends the run.
            if (console.started()) {
                // The result is not checked, because a console that stops reading early shows up
                // in the output and status compared later.
                console.send(input);
                console.close_input();
                run.status = console.wait_exit();
                // Read after wait_exit, which has by then taken in everything up to the end of the
                // output.
                run.output = console.output();
            }
            // With the console gone, dropping the fixture's own slave hangs
            // the line up once every byte written to it has been read.
            pty_.close_own_slave();
            run.wire = printer.finish(run.hung_up);
        }
        return run;
    }

    // Expects menu, device prompt, success line and menu from the open, then the case's own output
    // and a last menu, the one at which the console meets the end of input. For option 14 alone
    // that makes three menus, the last two side by side.
    void expect_session(const LineCase& c) {
        LineRun run = run_on_line(kOpenTtyS0 + c.input, c.replies);
        const std::string& menu = expected_menu();
        EXPECT_EQ(menu + kDeviceName + kSuccessOrDrawerOpen + menu + c.output + menu, run.output);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_TRUE(run.hung_up) << "the line was not released";
        // Compared as hexadecimal so that a difference in control bytes can be read in the failure
        // message.
        EXPECT_EQ(hex(c.wire), hex(run.wire));
    }

    PseudoTerminal pty_;
    // Used by the file sessions only; the others name no file or use /dev/zero.
    ScratchDirectory files_;
};

// Sessions with no files to prepare.
const LineCase kLineCases[] = {
    {"WaitPrintingShowsAndSendsNothing", "14\n", "", "", ""},
    {"WaitPrintingWhileWaitingIsOnShowsAndSendsNothing", "13\n1\n14\n", "",
     kWaitPrinting + kSuccessOrDrawerOpen + expected_menu(), ""},
    {"FormatTXAppendsANewline", "2\nHi\n1\n0\n0\n0\n0\n", "", kFormatPrompts + kSuccessOrDrawerOpen,
     kPlainStyle + "Hi\n" + kPlainStyle},
    {"FormatTXCondensedEveryStyleAndWaiting", "13\n1\n2\nHi\n0\n1\n1\n1\n1\n", "",
     kWaitPrinting + kSuccessOrDrawerOpen + expected_menu() + kFormatPrompts + kSuccessOrDrawerOpen,
     kCondensedAllStyles + "Hi\n" + kEndOfJob + kPlainStyle},
    // The numbers reach the library as their low 16 bits.
    {"FormatTXLetterTypeNarrowedToOne", "2\nHi\n65537\n0\n0\n0\n0\n", "",
     kFormatPrompts + kSuccessOrDrawerOpen, kPlainStyle + "Hi\n" + kPlainStyle},
    {"FormatTXItalicNarrowedToOne", "2\nHi\n0\n65537\n1\n1\n1\n", "", kFormatPrompts + kSuccessOrDrawerOpen,
     kCondensedAllStyles + "Hi\n" + kPlainStyle},
    {"FormatTXLetterTypeOutOfRange", "2\nHi\n3\n0\n0\n0\n0\n", "", kFormatPrompts + kInvalidParameter, ""},
    {"FormatTXLongestText", "2\n" + std::string(254, 'x') + "\n1\n0\n0\n0\n0\n", "",
     kFormatPrompts + kSuccessOrDrawerOpen, kPlainStyle + std::string(254, 'x') + "\n" + kPlainStyle},
    {"TarvosaTXEndlessZerosSendsAnEmptyText", "3\n/dev/zero\n", "", kTarvosaFile + kSuccessOrDrawerOpen, ""},
    {"CommandTXEndlessZerosIsRefused", "4\n/dev/zero\n", "", kCommandFile + kInvalidParameter, ""},
    {"GraphicCharDemonstration", "8\n", "",
     kSuccessOrDrawerOpen + kSuccessOrDrawerOpen + kSuccessOrDrawerOpen,
     bytes({0x1B, 0x5E, 0x12, 0x00}) +
         bytes({0xFF, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00,
                0x1F, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
                0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}) +
         bytes({0x0D, 0x0A})},
    {"GraphicCharDemonstrationWhileWaiting", "13\n1\n8\n", "",
     kWaitPrinting + kSuccessOrDrawerOpen + expected_menu() + kSuccessOrDrawerOpen + kSuccessOrDrawerOpen +
         kSuccessOrDrawerOpen,
     bytes({0x1B, 0x5E, 0x12, 0x00, 0x03}) +
         bytes({0xFF, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x1F,
                0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00,
                0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x03}) +
         bytes({0x0D, 0x0A, 0x03})},
    {"ReadDrawerStatusOpen", "15\n", bytes({0x01}), kSuccessOrDrawerOpen, kDrawerQuery},
    {"ReadDrawerStatusClosed", "15\n", bytes({0x04}), kDrawerClosed, kDrawerQuery},
    {"ReadDrawerStatusNoReply", "15\n", "", kCommunicationError, kDrawerQuery},
    {"ReadStatusShowsTheCode", "7\n", bytes({0x02}), status_is(32), kStatusRequest},
    {"ReadStatusWithoutReply", "7\n", "", status_is(-2), kStatusRequest},
    {"PDF417ColumnsAboveThirty", "29\nABC\n2\n3\n2\n31\n", "",
     barcode_text("Print_PDF417_Barcode") + kPdf417Numbers + kInvalidParameter, ""},
    {"PDF417", "29\nABC\n2\n3\n2\n0\n", "",
     barcode_text("Print_PDF417_Barcode") + kPdf417Numbers + kSuccessOrDrawerOpen,
     bytes({0x1D, 0x6B, 0x80, 0x02, 0x03, 0x02, 0x00, 0x03, 0x00}) + "ABC"},
    {"CheckDocInsertedWithADocument", "5\n", bytes({0x01}), kSuccessOrDrawerOpen,
     bytes({0x1B, 0x7E, 0x31}) + kStatusRequest + bytes({0x1B, 0x7E, 0x30})},
    {"AuthenticateDocOnePoll", "6\nPAID\n20\n", bytes({0x04}),
     kAuthenticateText + kDocumentTimeout + kSuccessOrDrawerOpen,
     bytes({0x1B, 0x7E, 0x31}) + kStatusRequest + bytes({0x1B, 0x7E, 0x30}) +
         bytes({0x1B, 0x7E, 0x31, 0x00}) + "PAID" + bytes({0x0D, 0x1B, 0x7E, 0x30})},
    {"DotMatrixModelRefusesTheSlipSize", "10\n1\n11\n10\n", "",
     kPrinterModel + kSuccessOrDrawerOpen + expected_menu() + kSlipLines + kInvalidParameter, ""},
    {"SlipSizeAndLongSlip", "11\n150\n12\n1\n", "",
     kSlipLines + kSuccessOrDrawerOpen + expected_menu() + kLongSlip + kSuccessOrDrawerOpen,
     bytes({0x1B, 0x43, 0x96, 0x1B, 0x2E, 0x01})},
    // A number beyond the range of an int reaches the library out of range,
    // never wrapped into a valid one (2^32 + 150 is not 150).
    {"SlipSizeBeyondTheIntRange", "11\n4294967446\n", "", kSlipLines + kInvalidParameter, ""},
    {"SlipSizeBelowTheIntRange", "11\n-4294967146\n", "", kSlipLines + kInvalidParameter, ""},
    {"CutPaperFull", "16\n1\n", "", kCuttingMode + kSuccessOrDrawerOpen, bytes({0x1B, 0x77})},
    {"ConfigureBarcodeInItsOrder", "30\n162\n1\n2\n0\n300\n", "", kBarcodeLayout + kSuccessOrDrawerOpen,
     bytes({0x1D, 0x68, 0xA2, 0x1D, 0x77, 0x03, 0x1D, 0x48, 0x02, 0x1D, 0x66, 0x00, 0x1D, 0x6B, 0x84, 0x2C,
            0x01})},
    {"RetractablePresenter", "31\n1\n32\n60\n", "",
     kRetractable + kSuccessOrDrawerOpen + expected_menu() + kRetractableTimeout + kSuccessOrDrawerOpen,
     bytes({0x1B, 0x70, 0x01, 0x1B, 0x73, 0x3C})},
    {"CheckPaperInPresenterPaperIn", "33\n", bytes({0x00, 0x04}), kDrawerClosed,
     bytes({0x1B, 0x4C}) + kStatusRequest + kStatusRequest + bytes({0x1B, 0x4D})},
    {"CheckPaperInPresenterUnknown", "33\n", bytes({0x04, 0x02}), kPresenterUnknown,
     bytes({0x1B, 0x4C}) + kStatusRequest + kStatusRequest + bytes({0x1B, 0x4D})},
    {"CODE128BarcodeIsCounted", "25\nABC\n", "", barcode_text("Print_CODE128_Barcode") + kSuccessOrDrawerOpen,
     bytes({0x1D, 0x6B, 0x49, 0x03}) + "ABC"},
    {"EAN8BarcodeOfTheWrongLength", "20\n123456\n", "",
     barcode_text("Print_EAN8_Barcode") + kInvalidParameter, ""},
    {"ClosePortThenTheDrawerQueryHasNoPort", "9\n15\n9\n", bytes({0x01}),
     kSuccessOrDrawerOpen + expected_menu() + kCommunicationError + expected_menu() + kCommunicationError,
     ""},
    {"BaudRateWhileOpenShowsNothing", "34\n19200\n", "", kBaudRate, ""},
    {"UPCABarcodeIsSentAsTyped", "17\n01234567890\n", "",
     barcode_text("Print_UPCA_Barcode") + kSuccessOrDrawerOpen,
     bytes({0x1D, 0x6B, 0x00}) + "01234567890" + bytes({0x00})},
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// ::testing::Test and a second such base would be ambiguous.
class ConsoleLineSession : public ConsoleOnSerialLine, public ::testing::WithParamInterface<LineCase> {};

// The narrowing cases type 65537, which is 0x10001: its low 16 bits are 1, so the expected bytes
// are those of an answer of 1. 4294967446 must instead be refused, although its low 32 bits are
// 150.
TEST_P(ConsoleLineSession, SendsExactlyTheseBytes) { expect_session(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Options, ConsoleLineSession, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The file options: option 3 sends the text up to the first zero byte,
// option 4 the whole block.
struct FileCase {
    const char* name;
    // 3 or 4; it is both the option typed and the choice of the prompt expected.
    int option;
    std::string contents;
    // The result line alone; the test puts the file prompt before it.
    std::string result;
    std::string wire;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.name; }

// The length is given because a string built from the literal alone would end at the zero byte as
// "AB". It must stay above kFileCases, which copies it during initialization in order of
// definition.
const std::string kWithZero("AB\0CD", 5);

// The sizes sit on the edges of the count: 32767 is the largest signed 16-bit number, 32768 is one
// more, and 65537 cut to 16 bits would be 1 and send a single 'W'.
const FileCase kFileCases[] = {
    {"TarvosaTXStopsAtTheZeroByte", 3, kWithZero, kSuccessOrDrawerOpen, "AB"},
    {"TarvosaTXWholeText", 3, "line one\nline two\n", kSuccessOrDrawerOpen, "line one\nline two\n"},
    {"TarvosaTXEmptyFile", 3, "", kSuccessOrDrawerOpen, ""},
    {"TarvosaTXOverSeveralChunks", 3, std::string(700, 'T'), kSuccessOrDrawerOpen, std::string(700, 'T')},
    {"TarvosaTXStopsAtAZeroByteInALaterChunk", 3, std::string(300, 'T') + kWithZero, kSuccessOrDrawerOpen,
     std::string(300, 'T') + "AB"},
    {"CommandTXSendsTheZeroByte", 4, kWithZero, kSuccessOrDrawerOpen, kWithZero},
    {"CommandTXEmptyFile", 4, "", kSuccessOrDrawerOpen, ""},
    {"CommandTXChunkBoundary", 4, std::string(256, 'C'), kSuccessOrDrawerOpen, std::string(256, 'C')},
    {"CommandTXLargestBlock", 4, std::string(32767, 'L'), kSuccessOrDrawerOpen, std::string(32767, 'L')},
    // Too large for the 16-bit count: refused, never sent with a wrapped one.
    {"CommandTXOneByteTooMany", 4, std::string(32768, 'L'), kInvalidParameter, ""},
    {"CommandTXWouldWrapToOneByte", 4, std::string(65537, 'W'), kInvalidParameter, ""},
};

class ConsoleFileSession : public ConsoleOnSerialLine, public ::testing::WithParamInterface<FileCase> {};

// Turns the file case into a LineCase with no replies, since neither file option asks for the
// status.
TEST_P(ConsoleFileSession, SendsTheFile) {
    const FileCase& c = GetParam();
    // The path is typed at a prompt that takes at most 60 characters (see FileName in the
    // transcript test), so the scratch directory's path must stay short; the rest would be read as
    // the next answer.
    std::string path = files_.write("data.bin", c.contents);
    const std::string& prompt = c.option == 3 ? kTarvosaFile : kCommandFile;
    expect_session({c.name, std::to_string(c.option) + "\n" + path + "\n", "", prompt + c.result, c.wire});
}

INSTANTIATE_TEST_SUITE_P(Files, ConsoleFileSession, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Typed step by step, because in run_on_line the console has ended before the hang-up is looked
// for, and its exit alone would release the line.
TEST_F(ConsoleOnSerialLine, ClosePortReleasesTheLineWhileTheConsoleRuns) {
    ConsoleSession console(pty_.slave_path());
    ASSERT_TRUE(console.started());
    const std::string& menu = expected_menu();
    ASSERT_TRUE(console.send(kOpenTtyS0));
    // The second menu proves that the port is open. Closing the test's own slave before that could
    // leave the line with no holder and hang it up too early.
    ASSERT_TRUE(console.wait_for(menu + kDeviceName + kSuccessOrDrawerOpen + menu)) << console.output();
    // From here only the console holds the slave.
    pty_.close_own_slave();
    ASSERT_TRUE(console.send("9\n"));
    // The search starts after the text found above, so the success line of the open cannot pass
    // for that of ClosePort.
    ASSERT_TRUE(console.wait_for(kSuccessOrDrawerOpen + menu)) << console.output();
    // The console is still waiting at its menu here, so the hang-up comes from ClosePort and not
    // from the end of the process.
    EXPECT_TRUE(pty_.wait_for_hangup(kConsoleTimeoutMs));
    ASSERT_TRUE(console.send("99\n"));
    int status = console.wait_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Option 99 shows nothing more, so the transcript ends with the menu at which it was typed.
    EXPECT_EQ(menu + kDeviceName + kSuccessOrDrawerOpen + menu + kSuccessOrDrawerOpen + menu,
              console.output());
}

}  // namespace
