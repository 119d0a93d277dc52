// A printer that cannot print (paper out, offline) keeps what it receives in
// its receive buffer, answers status requests meanwhile, holds the line when
// the buffer fills, and prints everything in order once it can.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "core_test_support.h"

namespace quenda::vprinter {
namespace {

// The letters of a page, a line of the page a line of the text.
std::string text_of(const Page& page) {
    std::string text;
    for (const PageItem& item : page.items) {
        const auto* line = std::get_if<TextLine>(&item);
        if (!line) continue;
        for (const LineRun& run : line->runs)
            if (const auto* letters = std::get_if<TextRun>(&run))
                for (char32_t c : letters->letters) text += static_cast<char>(c);
        text += '\n';
    }
    return text;
}

const std::string kReceipt =
    "\x1B\x45"
    "CORNER SHOP\n\x1B\x46"
    "1 x Tea    1,20\n\x1B\x6D";
constexpr uint8_t kOnlinePaperOut = 0x03;

struct StopCase {
    const char* name;
    const char* stop;     // the setting that stops the printing
    const char* restart;  // and the one that lets it go on
    uint8_t reply;        // to a status request meanwhile
};

const StopCase kStops[] = {
    {"paper_out", "paper=out", "paper=ok", kOnlinePaperOut},
    {"offline", "offline=yes", "offline=no", 0x08},
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Stopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stopped, AReceiptWaitsAndIsPrintedWholeAndOnceWhenThePrinterCanPrintAgain) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    ASSERT_TRUE(core.set(GetParam().stop, nullptr));
    // Split in the middle of a command, with a status request among the bytes.
    core.feed(kReceipt.substr(0, 14));
    core.feed("\x05");
    core.feed(std::string("\x00", 1) + kReceipt.substr(14));
    EXPECT_EQ(core.take_serial_replies(), std::vector<uint8_t>{GetParam().reply});
    EXPECT_TRUE(core.pages().empty());
    EXPECT_TRUE(core.page_in_progress().empty());
    EXPECT_EQ(core.bytes_held(), kReceipt.size());

    ASSERT_TRUE(core.set(GetParam().restart, nullptr));
    ASSERT_EQ(core.pages().size(), 1u);
    EXPECT_EQ(text_of(core.pages()[0]), "CORNER SHOP\n1 x Tea    1,20\n");
    EXPECT_EQ(core.bytes_held(), 0u);
    // Stopping and starting again prints nothing twice.
    ASSERT_TRUE(core.set(GetParam().stop, nullptr));
    ASSERT_TRUE(core.set(GetParam().restart, nullptr));
    core.finish();
    EXPECT_EQ(core.pages().size(), 1u);

    const std::vector<std::string>& lines = core.transcript();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 3), "-- ");
    EXPECT_NE(lines[0].find("printing stopped"), std::string::npos);
    EXPECT_EQ(lines[1],
              "-- printing resumed: " + std::to_string(kReceipt.size()) + " bytes from the receive buffer");
    EXPECT_EQ(lines[2], "1B 45  emphasized on");
}

INSTANTIATE_TEST_SUITE_P(All, Stopped, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiveBuffer, PaperNearEndPrintsAtOnce) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    ASSERT_TRUE(core.set("paper=near-end", nullptr));
    core.feed(kReceipt);
    ASSERT_EQ(core.pages().size(), 1u);
    EXPECT_EQ(core.bytes_held(), 0u);
}

TEST(ReceiveBuffer, HoldsTheLineFromThreeQuartersFullUntilItIsEmptied) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    ASSERT_TRUE(core.set("buffer=256", nullptr));
    ASSERT_TRUE(core.set("paper=out", nullptr));
    const std::string line(31, 'x');
    for (int i = 0; i < 5; ++i) core.feed(line + "\n");
    core.feed(line);  // 191 bytes: one short of three quarters
    EXPECT_FALSE(core.holding_line());
    EXPECT_EQ(core.peek_parallel_status_lines() & status_line::busy, 0);
    core.feed("\n");
    EXPECT_TRUE(core.holding_line());
    core.feed("\x1B\x6D");  // taken in the room left, as a printer's slack is there for
    EXPECT_EQ(core.peek_parallel_status_lines() & status_line::busy, status_line::busy);
    // The paper error still shows with BUSY, and the serial reply still says paper out.
    EXPECT_EQ(core.peek_parallel_status_lines() & status_line::perror, status_line::perror);
    core.feed(std::string("\x05\x00", 2));
    EXPECT_EQ(core.take_serial_replies(), std::vector<uint8_t>{kOnlinePaperOut});

    ASSERT_TRUE(core.set("paper=ok", nullptr));
    EXPECT_FALSE(core.holding_line());
    EXPECT_EQ(core.peek_parallel_status_lines() & status_line::busy, 0);
    ASSERT_EQ(core.pages().size(), 1u);
    std::string want;
    for (int i = 0; i < 6; ++i) want += line + "\n";
    EXPECT_EQ(text_of(core.pages()[0]), want);
}

TEST(ReceiveBuffer, StatusRequestsFollowTheModeCommandsThatWait) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    ASSERT_TRUE(core.set("paper=out", nullptr));
    ASSERT_TRUE(core.set("drawer=open", nullptr));
    core.feed(std::string("\x1B\x62\x01\x05\x00\x1B\x62\x00\x05\x00", 10));
    EXPECT_EQ(core.take_serial_replies(), (std::vector<uint8_t>{0x01, kOnlinePaperOut}));
}

TEST(ReceiveBuffer, WhatNeverPrintedIsToldAtTheEnd) {
    Settings settings;
    settings.paper = PaperState::out;
    const std::vector<std::string> lines = test::transcript_of(kReceipt, settings);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "-- input ended with " + std::to_string(kReceipt.size()) +
                            " bytes still in the receive buffer, never printed");
}

// A roll that ends part-way: the receipt stops where it ran out, the rest
// waits, and the transcript shows where it stopped and resumed.
TEST(RollRunningOut, StopsPartWayAndTheRestPrintsWhenTheRollIsChanged) {
    const struct {
        const char* setting;
        std::string printed_first;  // what is on paper when the roll ends
    } cases[] = {
        // 2 bytes of emphasis, then 6 letters of the 11.
        {"paper=out-after:bytes:8", "CORNER\n"},
        // The first line's 24 rows end the roll; the line is whole.
        {"paper=out-after:rows:10", "CORNER SHOP\n"},
        {"paper=out-after:rows:24", "CORNER SHOP\n"},
        // A command that does not fit waits whole.
        {"paper=out-after:bytes:1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ManualClock clock;
        PrinterCore core({}, clock.source());
        ASSERT_TRUE(core.set(c.setting, nullptr));
        core.feed(std::string("\x05\x00", 2));
        EXPECT_EQ(core.take_serial_replies(), std::vector<uint8_t>{0x05}) << "near end until it runs out";
        core.feed(kReceipt);
        EXPECT_TRUE(core.pages().empty());
        EXPECT_EQ(text_of(Page{{}, 0, {}, core.page_in_progress()}), c.printed_first);
        core.feed(std::string("\x05\x00", 2));
        EXPECT_EQ(core.take_serial_replies(), std::vector<uint8_t>{kOnlinePaperOut});
        EXPECT_EQ(core.settings().paper, PaperState::out);

        ASSERT_TRUE(core.set("paper=ok", nullptr));
        ASSERT_EQ(core.pages().size(), 1u);
        EXPECT_EQ(text_of(core.pages()[0]), "CORNER SHOP\n1 x Tea    1,20\n");
        const std::vector<std::string>& lines = core.transcript();
        const auto stop =
            std::find(lines.begin(), lines.end(),
                      "-- the paper ran out: printing stopped, the bytes wait in the receive buffer");
        ASSERT_NE(stop, lines.end());
        ASSERT_NE(stop + 1, lines.end());
        EXPECT_EQ((stop + 1)->rfind("-- printing resumed: ", 0), 0u);
    }
}

}  // namespace
}  // namespace quenda::vprinter
