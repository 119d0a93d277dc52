// The serial reply byte and the parallel status lines the printer shows, mode by mode.
#include <gtest/gtest.h>

#include "core_test_support.h"

namespace quenda::vprinter {
namespace {

using namespace std::chrono_literals;

// The parallel line sets by what they mean; what the library decodes from
// them is checked where its own queries run on this printer.
namespace L = status_line;
// nack and nfault are set in the healthy state, so a fault shows as nfault missing. The tests
// compare whole bytes against these constants, which means an unexpected busy bit also fails them.
constexpr uint8_t kAllWell = L::nack | L::select | L::nfault;
constexpr uint8_t kSelectedPaperError = kAllWell | L::perror;
constexpr uint8_t kSelectedFault = L::nack | L::select;
// Unlike kSelectedPaperError, this drops select: running out of paper deselects the printer,
// whereas a closed drawer or a holding presenter raises perror with select still set.
constexpr uint8_t kPaperOut = L::nack | L::nfault | L::perror;
constexpr uint8_t kOffline = L::nack | L::nfault;

// One printer state with the answer expected on both channels, so the serial and the parallel test
// run from the same row.
struct StatusCase {
    const char* name;
    std::vector<const char*> settings;
    std::string enter_mode;  // bytes that switch the mode on
    uint8_t reply;           // to the serial status request
    uint8_t lines;           // on the parallel status lines
};

// Near-end paper changes the serial reply to 0x05 but leaves the parallel lines at kAllWell. With
// offline and paper out together the serial byte is 0x08 | 0x02 = 0x0A, without the 0x01 seen in
// the plain paper-out reply 0x03, while the parallel lines are the same as for paper out alone.
// The document, drawer and presenter rows need their mode bytes first, because the normal-mode
// reply does not report those states.
const StatusCase kStatus[] = {
    {"normal_online", {}, "", 0x01, kAllWell},
    {"normal_paper_near_end", {"paper=near-end"}, "", 0x05, kAllWell},
    {"normal_paper_out", {"paper=out"}, "", 0x03, kPaperOut},
    {"normal_offline", {"offline=yes"}, "", 0x08, kOffline},
    {"normal_offline_paper_out", {"offline=yes", "paper=out"}, "", 0x0A, kPaperOut},
    {"document_present", {"document=present"}, "\x1B\x7E\x31", 0x01, kAllWell},
    {"document_absent", {"document=absent"}, "\x1B\x7E\x31", 0x00, kSelectedFault},
    {"drawer_open", {"drawer=open"}, "\x1B\x62\x01", 0x01, kAllWell},
    {"drawer_closed", {"drawer=closed"}, "\x1B\x62\x01", 0x04, kSelectedPaperError},
    {"presenter_empty", {"presenter=empty"}, "\x1B\x4C", 0x01, kAllWell},
    {"presenter_holding", {"presenter=holding"}, "\x1B\x4C", 0x04, kSelectedPaperError},
};

class StatusByMode : public ::testing::TestWithParam<StatusCase> {
protected:
    // Applies the row's assignments in order on top of the defaults. EXPECT is used because
    // gtest's fatal ASSERT macros work only in functions returning void.
    Settings settings() const {
        Settings s;
        for (const char* a : GetParam().settings) {
            std::string error;
            EXPECT_TRUE(s.apply(a, &error)) << error;
        }
        return s;
    }
};

TEST_P(StatusByMode, SerialReplyIsTheStatesByte) {
    ManualClock clock;
    PrinterCore core(settings(), clock.source());
    core.feed(GetParam().enter_mode);
    // The request ends in a zero byte, so the length is given explicitly; built from the bare
    // literal, the string would stop after 0x05.
    core.feed(std::string("\x05\x00", 2));
    const std::vector<uint8_t> replies = core.take_serial_replies();
    // Fatal on purpose: indexing replies[0] below needs an element to be there.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], GetParam().reply);
}

TEST_P(StatusByMode, ParallelLinesAreTheStatesLines) {
    ManualClock clock;
    PrinterCore core(settings(), clock.source());
    core.feed(GetParam().enter_mode);
    EXPECT_EQ(core.parallel_status_lines(), GetParam().lines);
}

// Uses the row's name as the test suffix, so names in the table must be unique and limited to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, StatusByMode, ::testing::ValuesIn(kStatus),
                         [](const auto& info) { return std::string(info.param.name); });

// A status request sent inside a mode must not end it, and leaving the mode must not discard the
// reply already queued. The drawer's off command ends in a zero byte and therefore needs its
// length of 3 spelled out.
TEST(StatusQueries, EachModeLastsUntilItsOffCommand) {
    struct Query {
        std::string on, off;
        ReportingMode mode;
    } const queries[] = {
        {"\x1B\x62\x01", std::string("\x1B\x62\x00", 3), ReportingMode::drawer},
        {"\x1B\x4C", "\x1B\x4D", ReportingMode::presenter},
        {"\x1B\x7E\x31", "\x1B\x7E\x30", ReportingMode::document},
    };
    for (const Query& q : queries) {
        ManualClock clock;
        PrinterCore core({}, clock.source());
        core.feed(q.on + std::string("\x05\x00", 2));
        EXPECT_EQ(core.mode(), q.mode) << static_cast<int>(q.mode);
        core.feed(q.off);
        EXPECT_EQ(core.mode(), ReportingMode::normal) << static_cast<int>(q.mode);
        EXPECT_EQ(core.take_serial_replies().size(), 1u) << static_cast<int>(q.mode);
    }
}

// Splits requests across feeds to show that parser state survives between calls and that taking
// the replies empties the queue.
TEST(SerialReplies, ComeOutInOrderOncePerRequest) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    core.feed(std::string("\x05\x00\x1B\x62\x01\x05", 6));
    // The drawer opens between the two bytes of a request. The expected second reply is 0x01, not
    // the 0x04 of a closed drawer, so the state is sampled when the closing zero byte arrives.
    core.set("drawer=open", nullptr);
    core.feed(std::string("\x00\x1B\x62\x00\x05", 5));
    EXPECT_EQ(core.take_serial_replies(), (std::vector<uint8_t>{0x01, 0x01}));
    EXPECT_TRUE(core.take_serial_replies().empty());
    // Completes the request whose 0x05 ended the previous feed. Drawer mode was switched off
    // before it, so this one gets the normal reply 0x01.
    core.feed(std::string(1, '\0'));
    core.set("drawer=closed", nullptr);
    core.feed(std::string("\x1B\x62\x01\x05\x00", 5));
    EXPECT_EQ(core.take_serial_replies(), (std::vector<uint8_t>{0x01, 0x04}));
}

// With after:3, polls one to three find no document and the fourth and fifth do. Each poll enters
// and leaves document mode, so the countdown has to survive mode changes. Serial and parallel
// reads both count.
TEST(DocumentAfterPolls, FirstPollsSeeNoDocumentThenItStays) {
    for (const bool parallel : {false, true}) {
        ManualClock clock;
        PrinterCore core({}, clock.source());
        ASSERT_TRUE(core.set("document=after:3", nullptr));
        std::vector<uint8_t> seen;
        for (int poll = 0; poll < 5; ++poll) {
            core.feed("\x1B\x7E\x31");
            if (parallel) {
                seen.push_back(core.parallel_status_lines());
            } else {
                core.feed(std::string("\x05\x00", 2));
                seen.push_back(core.take_serial_replies().at(0));
            }
            core.feed("\x1B\x7E\x30");
        }
        const uint8_t absent = parallel ? kSelectedFault : 0x00, present = parallel ? kAllWell : 0x01;
        EXPECT_EQ(seen, (std::vector<uint8_t>{absent, absent, absent, present, present}))
            << (parallel ? "parallel" : "serial");
    }
}

// The count is 1, so a single read wrongly taken as a poll would use it up and make the first
// checked read show a document.
TEST(DocumentAfterPolls, ReadsOutsideDocumentModeAndPeeksAreNoPolls) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    ASSERT_TRUE(core.set("document=after:1", nullptr));
    core.parallel_status_lines();           // normal mode
    core.feed(std::string("\x05\x00", 2));  // normal mode
    core.feed("\x1B\x7E\x31");
    // Peeking in document mode leaves the countdown alone; the next real read still reports the
    // document as absent and uses up the one poll.
    core.peek_parallel_status_lines();
    EXPECT_EQ(core.parallel_status_lines(), kSelectedFault);
    EXPECT_EQ(core.parallel_status_lines(), kAllWell);
    EXPECT_TRUE(core.document_present());
}

// Busy time is the work divided by the rate: 10 bytes at 100 per second take 100 ms, and 2 line
// feeds at 4 lines per second take 500 ms. The manual clock moves only when advanced, so the
// limits can be checked to the millisecond without sleeping.
TEST(Printing, ShowsBusyUntilTheWorkIsDoneAtTheSetSpeed) {
    struct Speed {
        const char* setting;
        std::string job;
        std::chrono::milliseconds busy_for;
    } const speeds[] = {
        {"speed=bytes:100", "0123456789", 100ms},
        {"speed=lines:4", "a\nb\n", 500ms},
    };
    for (const Speed& s : speeds) {
        ManualClock clock;
        PrinterCore core({}, clock.source());
        ASSERT_TRUE(core.set(s.setting, nullptr));
        EXPECT_FALSE(core.printing());
        core.feed(s.job);
        EXPECT_TRUE(core.printing()) << s.setting;
        const uint8_t lines = core.parallel_status_lines();
        // The library's wait for the end of printing polls while BUSY and
        // SELECT are set and PERROR is clear.
        EXPECT_EQ(lines & (status_line::busy | status_line::select | status_line::perror),
                  status_line::busy | status_line::select)
            << s.setting;
        // Stops 1 ms short of the end, where the printer must still be busy; the next step lands
        // exactly on the end, which already counts as finished.
        clock.advance(s.busy_for - 1ms);
        EXPECT_TRUE(core.printing()) << s.setting;
        clock.advance(1ms);
        EXPECT_FALSE(core.printing()) << s.setting;
        EXPECT_EQ(core.parallel_status_lines(), kAllWell) << s.setting;
        EXPECT_EQ(core.parallel_status_lines() & status_line::busy, 0) << s.setting;
    }
}

// Instant is the default speed, and the clock is not advanced here, so the work has to be over as
// soon as feed() returns.
TEST(Printing, InstantSpeedNeverShowsBusy) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    core.feed("lots of text\n\n\n");
    EXPECT_FALSE(core.printing());
    EXPECT_EQ(core.parallel_status_lines(), kAllWell);
}

TEST(Printing, StatusRequestsAreNoWork) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    // One byte per second makes a mistake visible: if the four request bytes counted as printing,
    // the core would stay busy for 4 seconds.
    ASSERT_TRUE(core.set("speed=bytes:1", nullptr));
    core.feed(std::string("\x05\x00\x05\x00", 4));
    EXPECT_FALSE(core.printing());
}

}  // namespace
}  // namespace quenda::vprinter
