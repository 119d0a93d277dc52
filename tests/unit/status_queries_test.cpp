// The status queries and the operations that poll the printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using quenda_test::hex;
using Pieces = std::vector<std::string>;

// The value lies outside the reply bytes and differs from -1, which stands for a failing read, so
// script() can recognise it and queue nothing at all.
constexpr int kNoReply = -1000;  // serial: no reply byte before the time-out
// The number in each of these names is the status code that the table below expects for the lines.
// The 48 and 144 sets differ only in S1284_PERROR, and both count as a document being present.
constexpr int kLines48 = S1284_NACK | S1284_PERROR | S1284_SELECT | S1284_NFAULT;
constexpr int kLines144 = S1284_NACK | S1284_SELECT | S1284_NFAULT;
constexpr int kLines0 = 0;

// Hides the difference between the two links so that one test body can serve both. The helpers
// branch on parallel_, so the tests open the link before they script a reading or count reads.
class QueryTest : public DriverTest {
protected:
    void open(bool parallel) {
        if (parallel) {
            open_parallel();
        } else {
            open_serial();
        }
    }

    // One status reading as the printer gives it on the open link: a reply
    // byte (or -1, a failing read) on serial, the status value on parallel.
    void script(int value) {
        // Error results such as E1284_TIMEDOUT go through the same queue as line states, so a
        // failed parallel reading is scripted just like a good one.
        if (parallel_) {
            fake::ieee1284().statuses.push_back(value);
        } else if (value != kNoReply) {
            fake::v24().replies.push_back(value);
        }
    }

    // On serial this counts calls to v24Read, not replies received, so a read that times out is
    // counted too. That is how a test notices a query that tries again or gives up early.
    int status_reads() const {
        if (parallel_) return fake::ieee1284().status_reads;
        const auto& calls = fake::v24().calls;
        return static_cast<int>(std::count(calls.begin(), calls.end(), "v24Read"));
    }

    // Leftover readings mean that the query stopped before it consumed what was scripted. For
    // kNoReply nothing was queued, so there the read count is what carries the check.
    bool readings_used_up() const {
        return parallel_ ? fake::ieee1284().statuses.empty() : fake::v24().replies.empty();
    }

    // The query's pieces with the serial link's status request before each
    // reading.
    Pieces with_requests(const std::string& on, int readings, const std::string& off) const {
        // For ("1B 4C", 2, "1B 4D") the serial result is 1B 4C, 05 00, 05 00, 1B 4D. On parallel
        // it is just 1B 4C, 1B 4D, because the status lines are read without sending anything.
        Pieces out{on};
        if (!parallel_) out.insert(out.end(), static_cast<std::size_t>(readings), "05 00");
        out.push_back(off);
        return out;
    }

    // Looks at the recorded calls rather than the written bytes, so a status read that sends
    // nothing is caught as well.
    static bool links_untouched() { return fake::v24().calls.empty() && fake::ieee1284().calls.empty(); }
};

// ---- The meaning of each unified status code ---------------------------------

struct Reading {
    // Becomes the suffix of the generated test name, so it must be unique in the table and made of
    // characters that GoogleTest accepts there.
    const char* name;
    bool parallel;
    int value;
    // Kept as a signed int so that the table can say -2 for a reading that failed. The status
    // functions return it unsigned, hence the casts in the comparison.
    int code;
    // 1 for the codes 5, 24, 48 and 144, otherwise 0. A failed reading therefore looks the same as
    // no document.
    int document;
    // 1 for the codes 24 and 144, 2 for 5 and 48, and 0 for the rest, failed readings included.
    int drawer;
    // Follows the drawer answer for 1 and 2, but the remaining codes and failed readings give 3
    // instead of 0.
    int presenter;
};

// GoogleTest finds this overload through the argument's type and prints the case name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const Reading& c, std::ostream* os) { *os << c.name; }

class StatusMeaningTest : public QueryTest, public ::testing::WithParamInterface<Reading> {
protected:
    void SetUp() override {
        // The override hides the base version, so the fixture's own set-up has to be called
        // explicitly, and before the link is opened.
        QueryTest::SetUp();
        open(GetParam().parallel);
    }
};

TEST_P(StatusMeaningTest, StatusReadPassesTheCodeOn) {
    const Reading& r = GetParam();
    script(r.value);
    script(r.value);
    EXPECT_EQ(static_cast<unsigned int>(r.code), Le_Status());
    EXPECT_EQ(static_cast<unsigned int>(r.code), Read_Status());
    // Without a reply, the second reading first waits for the first one's.
    EXPECT_EQ(!parallel_ && r.value == kNoReply ? 3 : 2, status_reads());
    // The additional read in the no-reply case brings no additional request: three reads still go
    // with two 05 00 writes on serial.
    EXPECT_EQ((parallel_ ? Pieces{} : Pieces{"05 00", "05 00"}), hex(written()));
}

// The mode-off command is expected for failed readings too: a missing reply yields 0, but the
// query still sends 1B 7E 30. Only a refused write cuts the sequence short, which has its own test
// below.
TEST_P(StatusMeaningTest, DocumentQuery) {
    const Reading& r = GetParam();
    script(r.value);
    EXPECT_EQ(r.document, DocumentInserted());
    EXPECT_EQ(with_requests("1B 7E 31", 1, "1B 7E 30"), hex(written()));
    EXPECT_EQ(1, status_reads());
    EXPECT_TRUE(readings_used_up());
}

TEST_P(StatusMeaningTest, DrawerQuery) {
    const Reading& r = GetParam();
    script(r.value);
    EXPECT_EQ(r.drawer, Le_Status_Gaveta());
    EXPECT_EQ(with_requests("1B 62 01", 1, "1B 62 00"), hex(written()));
    EXPECT_EQ(1, status_reads());
    EXPECT_TRUE(readings_used_up());
}

// Only the second of the presenter query's two readings counts: the first is
// scripted with the opposite meaning.
TEST_P(StatusMeaningTest, PresenterQueryCountsTheSecondReading) {
    const Reading& r = GetParam();
    // When 1 is expected the first reading means 2 (serial 0x04, code 5), otherwise it means 1
    // (serial 0x01, code 24). For Serial9 the readings are 0x01 then 0x08, so a query that trusted
    // the first one would answer 1 instead of 3.
    const int opposite = r.presenter == 1 ? (parallel_ ? kLines48 : 0x04) : (parallel_ ? kLines144 : 0x01);
    script(opposite);
    script(r.value);
    EXPECT_EQ(r.presenter, VerificaPapelPresenter());
    EXPECT_EQ(with_requests("1B 4C", 2, "1B 4D"), hex(written()));
    EXPECT_EQ(2, status_reads());
    EXPECT_TRUE(readings_used_up());
}

// Several serial rows set two bits to fix which one wins: 0x05 gives 5, so bit 2 beats bit 0; 0x0C
// gives 9, so bit 3 beats bit 2; 0x0A gives 32, so bit 1 beats bit 3. On parallel, S1284_BUSY
// gives 79 on its own but leaves 48 and 144 unchanged.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusMeaningTest,
    ::testing::Values(
        Reading{"SerialAllClear", false, 0x00, 0, 0, 0, 3},
        Reading{"SerialHighBitsIgnored", false, 0xF0, 0, 0, 0, 3},
        Reading{"Serial5", false, 0x04, 5, 1, 2, 2}, Reading{"Serial5WithBit0", false, 0x05, 5, 1, 2, 2},
        Reading{"Serial9", false, 0x08, 9, 0, 0, 3}, Reading{"Serial9OverBit2", false, 0x0C, 9, 0, 0, 3},
        Reading{"Serial24", false, 0x01, 24, 1, 1, 1}, Reading{"Serial24HighBit", false, 0x11, 24, 1, 1, 1},
        Reading{"Serial32", false, 0x02, 32, 0, 0, 3}, Reading{"Serial32OverBit3", false, 0x0A, 32, 0, 0, 3},
        Reading{"SerialNoReply", false, kNoReply, -2, 0, 0, 3},
        Reading{"SerialReadFails", false, -1, -2, 0, 0, 3},
        Reading{"ParallelLinesLow", true, kLines0, 0, 0, 0, 3},
        Reading{"Parallel32", true, S1284_NACK | S1284_PERROR | S1284_NFAULT, 32, 0, 0, 3},
        Reading{"Parallel40", true, S1284_NACK | S1284_PERROR, 40, 0, 0, 3},
        Reading{"Parallel48", true, kLines48, 48, 1, 2, 2},
        Reading{"Parallel48Busy", true, kLines48 | S1284_BUSY, 48, 1, 2, 2},
        Reading{"Parallel79", true, S1284_BUSY, 79, 0, 0, 3},
        Reading{"Parallel128", true, S1284_NACK | S1284_SELECT, 128, 0, 0, 3},
        Reading{"Parallel144", true, kLines144, 144, 1, 1, 1},
        Reading{"Parallel144Busy", true, kLines144 | S1284_BUSY, 144, 1, 1, 1},
        Reading{"ParallelNotAvailable", true, E1284_NOTAVAIL, -2, 0, 0, 3},
        Reading{"ParallelTimedOut", true, E1284_TIMEDOUT, -2, 0, 0, 3}),
    [](const ::testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

// ---- A status request that cannot be written (serial) ---------------------------

// The request is one of the operation's writes: refused, it ends the query
// with 0 and nothing follows it, not even the mode-off command.
TEST_F(QueryTest, RefusedStatusRequestEndsTheOperation) {
    struct {
        const char* name;
        int (*query)();
        // Counts from 1 over the writes made after opening. For the document query, write 1 is the
        // mode-on command and write 2 is the status request.
        int refused_write;
        int result;
        // The refused write is itself recorded, so it is the last piece in each list.
        Pieces pieces;
    } const cases[] = {
        {"Status", [] { return static_cast<int>(Le_Status()); }, 1, -2, {"05 00"}},
        {"Document", &DocumentInserted, 2, 0, {"1B 7E 31", "05 00"}},
        {"Drawer", &Le_Status_Gaveta, 2, 0, {"1B 62 01", "05 00"}},
        {"PresenterFirst", &VerificaPapelPresenter, 2, 0, {"1B 4C", "05 00"}},
        {"PresenterSecond", &VerificaPapelPresenter, 3, 0, {"1B 4C", "05 00", "05 00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quenda_test::reset_library();
        open(false);
        // These replies would give a nonzero answer in each case (code 24, or 1 for the three
        // queries), so the expected result can only come from the refused write. Two are queued
        // because the presenter query reads twice.
        script(0x01);
        script(0x01);
        fail_write(c.refused_write);
        EXPECT_EQ(c.result, c.query());
        EXPECT_EQ(c.pieces, hex(written()));
    }
}

// ---- With no port open -----------------------------------------------------------

TEST_F(QueryTest, StatusReadWithoutPortIsMinusTwoAsUnsigned) {
    // The functions return -2 through an unsigned type: 4294967296 - 2 = 4294967294, or
    // 0xFFFFFFFE. A caller has to cast back to int, as the third check does, to compare with -2.
    EXPECT_EQ(4294967294u, Le_Status());
    EXPECT_EQ(0xFFFFFFFEu, Read_Status());
    EXPECT_EQ(-2, static_cast<int>(Read_Status()));
    EXPECT_TRUE(links_untouched());
}

TEST_F(QueryTest, QueriesWithoutPortTouchNothing) {
    Tarv_WaitForPrinter = 1;  // even so, the wait does nothing
    // The answer is 0 throughout, even for the presenter query, whose readings on an open port
    // give 1, 2 or 3. The authentication arguments are valid, so their 0 comes from the closed
    // port alone.
    const struct {
        const char* name;
        int (*query)();
    } cases[] = {
        {"DocumentInserted", &DocumentInserted},
        {"CheckDocInserted", &CheckDocInserted},
        {"Le_Status_Gaveta", &Le_Status_Gaveta},
        {"ReadDrawerStatus", &ReadDrawerStatus},
        {"VerificaPapelPresenter", &VerificaPapelPresenter},
        {"CheckPaperInPresenter", &CheckPaperInPresenter},
        {"AutenticaDoc", [] { return AutenticaDoc(c_text("AB"), 100); }},
        {"AuthenticateDoc", [] { return AuthenticateDoc(c_text("AB"), 100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, c.query());
    }
    // These return nothing, so the untouched links are the only evidence that they did not wait.
    EsperaImpressao();
    WaitPrinting();
    EXPECT_TRUE(links_untouched());
}

// ---- Twins ------------------------------------------------------------------------

TEST_F(QueryTest, TwinsAnswerAsTheirCores) {
    const struct {
        const char* name;
        int (*core)();
        int (*twin)();
        // How many replies one run can consume. Authentication with 40 ms makes up to two polls,
        // so it needs two for the reply that never shows a document.
        int readings;
    } pairs[] = {
        {"Status", [] { return static_cast<int>(Le_Status()); },
         [] { return static_cast<int>(Read_Status()); }, 1},
        {"Document", &DocumentInserted, &CheckDocInserted, 1},
        {"Drawer", &Le_Status_Gaveta, &ReadDrawerStatus, 1},
        {"Presenter", &VerificaPapelPresenter, &CheckPaperInPresenter, 2},
        {"Authentication", [] { return AutenticaDoc(c_text("AB"), 40); },
         [] { return AuthenticateDoc(c_text("AB"), 40); }, 2},
    };
    for (const auto& p : pairs) {
        // The three replies cover the different outcomes: 0x01 and 0x04 both mean a document but
        // differ for drawer and presenter, and 0x00 means none, which takes authentication through
        // all of its polls.
        for (int reply : {0x01, 0x04, 0x00}) {
            SCOPED_TRACE(std::string(p.name) + " reply " + std::to_string(reply));
            int results[2];
            Pieces pieces[2];
            // Pass 0 runs the core and pass 1 the twin, each on a freshly reset library with the
            // same replies, so any difference comes from the function called.
            for (int twin = 0; twin < 2; ++twin) {
                quenda_test::reset_library();
                open(false);
                for (int i = 0; i < p.readings; ++i) script(reply);
                results[twin] = twin != 0 ? p.twin() : p.core();
                pieces[twin] = hex(written());
            }
            EXPECT_EQ(results[0], results[1]);
            EXPECT_EQ(pieces[0], pieces[1]);
            // Two empty records would also compare equal, so this makes sure that the pair really
            // sent something.
            EXPECT_FALSE(pieces[0].empty());
        }
    }
}

// ---- Timed waits, on the tests' clock --------------------------------------------

// Each wait lasts its time wherever in the second it starts: the deadline
// carries into the seconds (a deadline that is no valid time would end the
// wait at once).
TEST_F(QueryTest, TimedWaitsLastTheirTimeWhereverInTheSecondTheyStart) {
    const struct {
        const char* name;
        int (*operation)();
        // The exact time the operation takes. For authentication with 60 ms the polls start at 0,
        // 20 and 40 ms, the last one adds its own 20,000 ns, and no wait follows it: 40,000,000 +
        // 20,000 = 40,020,000.
        long long nanoseconds;
    } cases[] = {
        {"Document", &CheckDocInserted, 20'000},
        {"Drawer", &ReadDrawerStatus, 125'000'000},
        {"Presenter", &CheckPaperInPresenter, 125'000'000},
        // Three polls, 20 ms apart, each with the document query's 20 us.
        {"Authentication", [] { return AuthenticateDoc(c_text("AB"), 60); }, 40'020'000},
    };
    // The starts sit on both sides of the carry. With the 125 ms wait, 874,999,999 ends at
    // 999,999,999 and stays in the same second, while 875,000,000 reaches exactly 1,000,000,000
    // and must carry. 999,980,000 does the same for the 20,000 ns wait.
    for (long nanoseconds : {0L, 874'999'999L, 875'000'000L, 950'000'000L, 999'980'000L, 999'999'999L}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from nanosecond " + std::to_string(nanoseconds));
            quenda_test::reset_library();
            open(true);
            fake::ieee1284().idle_status = kLines0;  // no document
            // Set after the link is open and before the start is noted, so that only the
            // operation's own waits are measured.
            fake::clock().now = {41, nanoseconds};
            const timespec start = fake::clock().now;
            c.operation();
            EXPECT_EQ(c.nanoseconds, fake::nanoseconds_between(start, fake::clock().now));
            // Checked separately from the elapsed time: a timespec is valid only while its
            // nanoseconds stay from 0 to 999,999,999.
            for (const timespec& deadline : fake::clock().deadlines) {
                EXPECT_GE(deadline.tv_nsec, 0);
                EXPECT_LT(deadline.tv_nsec, 1'000'000'000L);
            }
        }
    }
}

// ---- Authentication ---------------------------------------------------------------

TEST_F(QueryTest, AuthenticationUnder20MillisecondsMakesNoPoll) {
    // The number of polls is the time divided by 20, rounded down, so 19 gives none. The result is
    // 0 and not -2, since the argument is valid. The records are not reset between rounds, so the
    // checks cover the sum of all calls so far.
    open(true);
    for (int tempo = 1; tempo <= 19; ++tempo) {
        SCOPED_TRACE(tempo);
        EXPECT_EQ(0, AutenticaDoc(c_text("AB"), tempo));
        EXPECT_TRUE(written().empty());
        EXPECT_EQ(0, status_reads());
    }
}

TEST_F(QueryTest, AuthenticationPollsOncePer20Milliseconds) {
    struct {
        // Both ends of a range must give the same number of polls: 39 / 20 is still 1 and 59 / 20
        // is still 2.
        int first_tempo, last_tempo, polls;
    } const ranges[] = {{20, 39, 1}, {40, 59, 2}, {100, 100, 5}};
    for (bool parallel : {true, false}) {
        for (const auto& range : ranges) {
            for (int tempo = range.first_tempo; tempo <= range.last_tempo; ++tempo) {
                SCOPED_TRACE(std::to_string(tempo) + (parallel ? " parallel" : " serial"));
                quenda_test::reset_library();
                open(parallel);
                fake::ieee1284().idle_status = kLines0;  // no document, ever
                // Serial gets exactly one reply for each expected poll. On parallel the value 0x00
                // equals kLines0, so it too reads as no document.
                for (int i = 0; i < range.polls; ++i) script(0x00);
                EXPECT_EQ(0, AutenticaDoc(c_text("AB"), tempo));
                Pieces expected;
                for (int i = 0; i < range.polls; ++i) {
                    Pieces poll = with_requests("1B 7E 31", 1, "1B 7E 30");
                    expected.insert(expected.end(), poll.begin(), poll.end());
                }
                // Only complete document queries are expected, with no text after them, because
                // the text is sent only once a poll has found a document.
                EXPECT_EQ(expected, hex(written()));
                EXPECT_EQ(range.polls, status_reads());
            }
        }
    }
}

TEST_F(QueryTest, AuthenticationOnTheParallelLinkReadsTheLinesInEachPoll) {
    // No end-of-job marker, whatever the waiting switch says.
    for (bool waiting : {false, true}) {
        SCOPED_TRACE(waiting);
        quenda_test::reset_library();
        open(true);
        Tarv_WaitForPrinter = waiting ? 1 : 0;
        script(kLines0);    // first poll: no document
        script(kLines144);  // second poll: a document
        // The time would allow five polls, but the second finds the document and polling ends
        // there. Then come the mode-on command with an extra 00, the text, 0D and the mode-off
        // command.
        EXPECT_EQ(1, AutenticaDoc(c_text("AB"), 100));
        EXPECT_EQ((Pieces{"1B 7E 31", "1B 7E 30", "1B 7E 31", "1B 7E 30", "1B 7E 31 00", "41 42", "0D",
                          "1B 7E 30"}),
                  hex(written()));
        EXPECT_EQ(2, status_reads());
    }
}

TEST_F(QueryTest, AuthenticationOnTheSerialLinkRequestsStatusInEachPoll) {
    open(false);
    script(0x00);
    // Code 5 counts as a document just as code 24 does. Once it is found, the text follows with no
    // further 05 00.
    script(0x04);
    EXPECT_EQ(1, AuthenticateDoc(c_text("AB"), 100));
    EXPECT_EQ((Pieces{"1B 7E 31", "05 00", "1B 7E 30", "1B 7E 31", "05 00", "1B 7E 30", "1B 7E 31 00",
                      "41 42", "0D", "1B 7E 30"}),
              hex(written()));
}

TEST_F(QueryTest, AuthenticationOfAnEmptyTextStillPrintsTheLine) {
    open(true);
    // 20 ms allows a single poll, so this reading has to show the document. The empty text then
    // appears as a write of zero bytes of its own, before the 0D.
    script(kLines48);
    EXPECT_EQ(1, AutenticaDoc(c_text(""), 20));
    EXPECT_EQ((Pieces{"1B 7E 31", "1B 7E 30", "1B 7E 31 00", "", "0D", "1B 7E 30"}), hex(written()));
}

TEST_F(QueryTest, AuthenticationPollThatFailsAtAWriteCountsAsNoDocument) {
    open(true);
    // The failed poll leaves only its refused 1B 7E 31: no status read and no mode-off command.
    // The second poll allowed by 40 ms still runs, and since nothing is scripted it finds the
    // document in the fake's idle status.
    fail_write(1);  // the first poll's 1B 7E 31
    EXPECT_EQ(1, AutenticaDoc(c_text("AB"), 40));
    EXPECT_EQ((Pieces{"1B 7E 31", "1B 7E 31", "1B 7E 30", "1B 7E 31 00", "41 42", "0D", "1B 7E 30"}),
              hex(written()));
    EXPECT_EQ(1, status_reads());
}

TEST_F(QueryTest, AuthenticationBadArguments) {
    // An open port gives -2 for each of these rows, while a closed one gives 0, so the port is
    // checked before the arguments. A time of 0 is refused, unlike 1 to 19, which are valid but
    // too short for a poll.
    struct {
        const char* name;
        const char* text;
        int tempo;
    } const cases[] = {
        {"NullText", nullptr, 100},
        {"ZeroTime", "AB", 0},
        {"NegativeTime", "AB", -20},
        {"NullTextZeroTime", nullptr, 0},
        {"SmallestTime", "AB", -2147483647 - 1},
    };
    for (bool port_open : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (port_open ? " open" : " closed"));
            quenda_test::reset_library();
            if (port_open) open(true);
            EXPECT_EQ(port_open ? -2 : 0, AutenticaDoc(const_cast<char*>(c.text), c.tempo));
            EXPECT_EQ(port_open ? -2 : 0, AuthenticateDoc(const_cast<char*>(c.text), c.tempo));
            EXPECT_TRUE(written().empty());
            EXPECT_EQ(0, status_reads());
        }
    }
}

// Each poll starts 20 ms after the previous one started; one that took
// longer is followed at once.
TEST_F(QueryTest, AuthenticationPollsStart20MillisecondsApartOrAtOnceAfterASlowPoll) {
    for (long long reading_ms : {0LL, 5LL, 30LL}) {
        SCOPED_TRACE("each reading takes " + std::to_string(reading_ms) + " ms");
        quenda_test::reset_library();
        open(true);
        fake::ieee1284().idle_status = kLines0;
        std::vector<long long> poll_starts;
        const timespec start = fake::clock().now;
        // The hook both observes and simulates: it notes when a poll begins, and it moves the
        // clock during a status read to make that read slow. It runs before the write is recorded,
        // so an even count marks the first piece of a poll.
        fake::ieee1284().on_call = [&](const std::string& call) {
            // Each poll writes two pieces; the first starts it.
            if (call == "compat_write(0)" && fake::ieee1284().written.size() % 2 == 0) {
                // Whole milliseconds are enough here, and the division drops the query's own 20
                // microseconds. With 30 ms readings the later polls would otherwise be a little
                // past 30 and 60.
                poll_starts.push_back(fake::nanoseconds_between(start, fake::clock().now) / 1'000'000);
            }
            if (call == "read_status") {
                fake::clock().now.tv_nsec += reading_ms * 1'000'000;  // stays below a second here
            }
        };
        EXPECT_EQ(0, AutenticaDoc(c_text("AB"), 60));
        EXPECT_EQ(3, status_reads());
        // Readings of 0 and 5 ms give starts at 0, 20 and 40, because the rest of the interval is
        // waited out. Readings of 30 ms give 0, 30 and 60, with no wait added.
        const long long spacing = std::max(20LL, reading_ms);
        EXPECT_EQ((std::vector<long long>{0, spacing, 2 * spacing}), poll_starts);
    }
}

// ---- Waiting for the end of printing ----------------------------------------------

struct WaitCase {
    const char* name;
    bool parallel;
    bool waiting;
    // On serial, 0 makes the wait watch DSR and 1 makes it watch CTS. On parallel both models read
    // the same status lines.
    int model;
    std::vector<std::string> calls;  // what the wait asks of the fake link
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitPrintingTest : public QueryTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitPrintingTest, WaitsOnTheLinkOnlyWhenEnabled) {
    const WaitCase& c = GetParam();
    for (void (*wait)() : {&EsperaImpressao, &WaitPrinting}) {
        quenda_test::reset_library();
        open(c.parallel);
        Tarv_WaitForPrinter = c.waiting ? 1 : 0;
        Tarv_PrinterModel = c.model;
        // The printer is busy for one reading, then done.
        fake::v24().dsr = {{0, V24_DSR_LOW}, {0, V24_DSR_HIGH}};
        // DSR and CTS are scripted alike, so the recorded calls alone show which line the model
        // selected.
        fake::v24().cts = {{0, V24_CTS_LOW}, {0, V24_CTS_HIGH}};
        // The first reading is busy and the second is not, which is why an enabled wait is
        // expected to make exactly two calls.
        fake::ieee1284().statuses = {S1284_BUSY | S1284_SELECT, kLines144};
        wait();
        EXPECT_EQ(c.calls, c.parallel ? fake::ieee1284().calls : fake::v24().calls);
        // The wait only watches the lines: it sends neither a status request nor an end-of-job
        // marker.
        EXPECT_TRUE(written().empty());
    }
}

// The disabled rows expect no calls although the lines are scripted as busy, so the switch must be
// looked at before the link is.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitPrintingTest,
    ::testing::Values(WaitCase{"SerialDisabled", false, false, 0, {}},
                      WaitCase{"ParallelDisabled", true, false, 0, {}},
                      WaitCase{"SerialThermalWatchesDsr", false, true, 0, {"v24GetDSR", "v24GetDSR"}},
                      WaitCase{"SerialDotMatrixWatchesCts", false, true, 1, {"v24GetCTS", "v24GetCTS"}},
                      WaitCase{"ParallelWatchesTheBusyLines", true, true, 0, {"read_status", "read_status"}},
                      WaitCase{"ParallelDotMatrixAlike", true, true, 1, {"read_status", "read_status"}}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

}  // namespace
