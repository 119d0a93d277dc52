// The serial reply byte and the parallel status lines, mode by mode, checked
// against the codes the library derives from them.
#include <gtest/gtest.h>

#include "core_test_support.h"

namespace quenda::vprinter {
namespace {

using namespace std::chrono_literals;

// The library's reduction of the serial reply byte to a status code.
int serial_code(uint8_t reply) {
    if (reply & 0x02) return 32;
    if (reply & 0x08) return 9;
    if (reply & 0x04) return 5;
    if (reply & 0x01) return 24;
    return 0;
}

// The library's reduction of the parallel status lines to a status code.
int parallel_code(uint8_t lines) {
    namespace L = status_line;
    if (!(lines & L::nack)) return (lines & (L::busy | L::perror | L::select | L::nfault)) ? 79 : 0;
    const bool select = lines & L::select, nfault = lines & L::nfault, perror = lines & L::perror;
    if (select && nfault) return perror ? 48 : 144;
    if (select) return 128;
    if (nfault) return perror ? 32 : 79;
    return perror ? 40 : 79;
}

// What the library's queries answer for a status code.
int document_answer(int code) { return code == 5 || code == 24 || code == 48 || code == 144; }
int drawer_answer(int code) {
    if (code == 5 || code == 48) return 2;
    if (code == 24 || code == 144) return 1;
    return 0;
}
int presenter_answer(int code) {
    if (code == 5 || code == 48) return 2;
    if (code == 24 || code == 144) return 1;
    return 3;
}

struct StatusCase {
    const char* name;
    std::vector<const char*> settings;
    std::string enter_mode;  // bytes that switch the mode on
    uint8_t reply;
    int serial;
    int parallel;
    int (*query)(int);  // the library's query in this mode, if any
};

const StatusCase kStatus[] = {
    {"normal_online", {}, "", 0x01, 24, 144, nullptr},
    {"normal_paper_near_end", {"paper=near-end"}, "", 0x05, 5, 144, nullptr},
    {"normal_paper_out", {"paper=out"}, "", 0x03, 32, 32, nullptr},
    {"normal_offline", {"offline=yes"}, "", 0x08, 9, 79, nullptr},
    {"normal_offline_paper_out", {"offline=yes", "paper=out"}, "", 0x0A, 32, 32, nullptr},
    {"document_present", {"document=present"}, "\x1B\x7E\x31", 0x01, 24, 144, document_answer},
    {"document_absent", {"document=absent"}, "\x1B\x7E\x31", 0x00, 0, 128, document_answer},
    {"drawer_open", {"drawer=open"}, "\x1B\x62\x01", 0x01, 24, 144, drawer_answer},
    {"drawer_closed", {"drawer=closed"}, "\x1B\x62\x01", 0x04, 5, 48, drawer_answer},
    {"presenter_empty", {"presenter=empty"}, "\x1B\x4C", 0x01, 24, 144, presenter_answer},
    {"presenter_holding", {"presenter=holding"}, "\x1B\x4C", 0x04, 5, 48, presenter_answer},
};

class StatusByMode : public ::testing::TestWithParam<StatusCase> {
protected:
    Settings settings() const {
        Settings s;
        for (const char* a : GetParam().settings) {
            std::string error;
            EXPECT_TRUE(s.apply(a, &error)) << error;
        }
        return s;
    }
};

TEST_P(StatusByMode, SerialReplyDecodesToTheExpectedCode) {
    ManualClock clock;
    PrinterCore core(settings(), clock.source());
    core.feed(GetParam().enter_mode);
    core.feed(std::string("\x05\x00", 2));
    const std::vector<uint8_t> replies = core.take_serial_replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], GetParam().reply);
    EXPECT_EQ(serial_code(replies[0]), GetParam().serial);
}

TEST_P(StatusByMode, ParallelLinesDecodeToTheExpectedCode) {
    ManualClock clock;
    PrinterCore core(settings(), clock.source());
    core.feed(GetParam().enter_mode);
    EXPECT_EQ(parallel_code(core.parallel_status_lines()), GetParam().parallel);
}

INSTANTIATE_TEST_SUITE_P(All, StatusByMode, ::testing::ValuesIn(kStatus),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusByModeTable, BothLinksGiveEachModesQueryTheSameAnswer) {
    for (const StatusCase& c : kStatus) {
        if (c.query == nullptr) continue;  // normal mode has no query of its own
        EXPECT_EQ(c.query(c.serial), c.query(c.parallel)) << c.name;
    }
}

TEST(StatusQueries, AnswerWhatTheStateSays) {
    struct Query {
        const char* setting;
        std::string on, off;
        int (*answer)(int);
        int expected;
    } const queries[] = {
        {"drawer=open", "\x1B\x62\x01", std::string("\x1B\x62\x00", 3), drawer_answer, 1},
        {"drawer=closed", "\x1B\x62\x01", std::string("\x1B\x62\x00", 3), drawer_answer, 2},
        {"presenter=empty", "\x1B\x4C", "\x1B\x4D", presenter_answer, 1},
        {"presenter=holding", "\x1B\x4C", "\x1B\x4D", presenter_answer, 2},
        {"document=present", "\x1B\x7E\x31", "\x1B\x7E\x30", document_answer, 1},
        {"document=absent", "\x1B\x7E\x31", "\x1B\x7E\x30", document_answer, 0},
    };
    for (const Query& q : queries) {
        ManualClock clock;
        PrinterCore core({}, clock.source());
        ASSERT_TRUE(core.set(q.setting, nullptr));
        core.feed(q.on + std::string("\x05\x00", 2));
        const int parallel = parallel_code(core.parallel_status_lines());
        core.feed(q.off);
        EXPECT_EQ(core.mode(), ReportingMode::normal) << q.setting;
        const auto replies = core.take_serial_replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(q.answer(serial_code(replies[0])), q.expected) << q.setting;
        EXPECT_EQ(q.answer(parallel), q.expected) << q.setting;
    }
}

TEST(SerialReplies, ComeOutInOrderOncePerRequest) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    core.feed(std::string("\x05\x00\x1B\x62\x01\x05", 6));
    core.set("drawer=open", nullptr);
    core.feed(std::string("\x00\x1B\x62\x00\x05", 5));
    EXPECT_EQ(core.take_serial_replies(), (std::vector<uint8_t>{0x01, 0x01}));
    EXPECT_TRUE(core.take_serial_replies().empty());
    core.feed(std::string(1, '\0'));
    core.set("drawer=closed", nullptr);
    core.feed(std::string("\x1B\x62\x01\x05\x00", 5));
    EXPECT_EQ(core.take_serial_replies(), (std::vector<uint8_t>{0x01, 0x04}));
}

TEST(DocumentAfterPolls, FirstPollsSeeNoDocumentThenItStays) {
    for (const bool parallel : {false, true}) {
        ManualClock clock;
        PrinterCore core({}, clock.source());
        ASSERT_TRUE(core.set("document=after:3", nullptr));
        std::vector<int> answers;
        for (int poll = 0; poll < 5; ++poll) {
            core.feed("\x1B\x7E\x31");
            int code;
            if (parallel) {
                code = parallel_code(core.parallel_status_lines());
            } else {
                core.feed(std::string("\x05\x00", 2));
                code = serial_code(core.take_serial_replies().at(0));
            }
            core.feed("\x1B\x7E\x30");
            answers.push_back(document_answer(code));
        }
        EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 1, 1})) << (parallel ? "parallel" : "serial");
    }
}

TEST(DocumentAfterPolls, ReadsOutsideDocumentModeAndPeeksAreNoPolls) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    ASSERT_TRUE(core.set("document=after:1", nullptr));
    core.parallel_status_lines();           // normal mode
    core.feed(std::string("\x05\x00", 2));  // normal mode
    core.feed("\x1B\x7E\x31");
    core.peek_parallel_status_lines();
    EXPECT_EQ(parallel_code(core.parallel_status_lines()), 128);
    EXPECT_EQ(parallel_code(core.parallel_status_lines()), 144);
    EXPECT_TRUE(core.document_present());
}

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
        clock.advance(s.busy_for - 1ms);
        EXPECT_TRUE(core.printing()) << s.setting;
        clock.advance(1ms);
        EXPECT_FALSE(core.printing()) << s.setting;
        EXPECT_EQ(parallel_code(core.parallel_status_lines()), 144) << s.setting;
        EXPECT_EQ(core.parallel_status_lines() & status_line::busy, 0) << s.setting;
    }
}

TEST(Printing, InstantSpeedNeverShowsBusy) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    core.feed("lots of text\n\n\n");
    EXPECT_FALSE(core.printing());
    EXPECT_EQ(core.parallel_status_lines(), status_line::nack | status_line::select | status_line::nfault);
}

TEST(Printing, StatusRequestsAreNoWork) {
    ManualClock clock;
    PrinterCore core({}, clock.source());
    ASSERT_TRUE(core.set("speed=bytes:1", nullptr));
    core.feed(std::string("\x05\x00\x05\x00", 4));
    EXPECT_FALSE(core.printing());
}

}  // namespace
}  // namespace quenda::vprinter
