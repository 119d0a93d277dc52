// The core behind a live view: each page written as it completes and told
// after the transcript lines that went onto it, the page in progress, the
// state and the counters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core_session.h"
#include "programs.h"

namespace quenda::vprinter {
// Googletest finds this by argument-dependent lookup, so it has to stay in ProgressRun's own
// namespace. A failed comparison then shows a run as `"9" expanded underline 1`.
void PrintTo(const ProgressRun& run, std::ostream* os) {
    *os << '"' << run.text << '"' << (run.condensed ? " condensed" : "") << (run.expanded ? " expanded" : "")
        << (run.italic ? " italic" : "") << (run.emphasized ? " emphasized" : "") << " underline "
        << int(run.underline);
}
}  // namespace quenda::vprinter

namespace {

using quenda::vprinter::CompletedPage;
using quenda::vprinter::OutputDirectory;
using quenda::vprinter::PrinterCounters;
using quenda_test::ScratchDirectory;
using namespace std::string_literals;

// What the session told, in order, as text: "line text \"AB\"", "page 1 page-001.png".
class RecordingWatch : public quenda::vprinter::PrinterWatch {
public:
    // One call may carry several lines, each ended by '\n'; they are split so that `told` gets one
    // entry a line. Text after the last '\n' is not recorded.
    void transcript_written(const std::string& lines) override {
        std::size_t at = 0;
        for (std::size_t end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
            told.push_back("line " + lines.substr(at, end - at));
    }
    void page_complete(const CompletedPage& page) override {
        std::string entry = std::string(page.document ? "document " : "page ") + std::to_string(page.number);
        for (const auto& f : page.files) entry += " " + std::filesystem::path(f).filename().string();
        told.push_back(entry);
        // Checked inside the callback, since a check after the job could not tell whether the file
        // was already there when the page was told.
        EXPECT_TRUE(std::filesystem::exists(page.files.at(0))) << entry << ": told before it was written";
    }
    // Each call replaces the picture of the page instead of adding to it. `styled` keeps the runs
    // apart, while `in_progress` joins their text, so "thin", " " and "x" become "thin x".
    void page_in_progress(const std::vector<quenda::vprinter::ProgressLine>& lines) override {
        styled = lines;
        in_progress.clear();
        for (const auto& line : lines) {
            in_progress.emplace_back();
            for (const auto& run : line) in_progress.back() += run.text;
        }
    }
    void state(const std::string& s, const PrinterCounters& c) override {
        settings = s;
        counters = c;
    }

    std::vector<std::string> told;
    std::vector<std::string> in_progress;  // as plain text
    std::vector<quenda::vprinter::ProgressLine> styled;
    std::string settings;
    PrinterCounters counters;
};

// The tests declare the watch before the session, so the session that reports to it is destroyed
// first.
std::unique_ptr<quenda::vprinter::PrinterSession> watched(const std::string& dir, RecordingWatch& watch) {
    std::string error;
    std::optional<OutputDirectory> out = OutputDirectory::open(dir, &error);
    EXPECT_TRUE(out) << error;
    return quenda::vprinter::make_watched_core_session(std::move(*out), watch);
}

// Two receipts cut, a third in progress; a status request between them.
const std::string kJob = "AB\n\x1b\x6d"s + "CD\n\x05\x00\x1b\x77"s + "EF\nG"s;

// The status request \x05\x00 leaves no entry here, and "G" is absent because its text run has not
// ended when the last byte of the job arrives.
const std::vector<std::string> kTold = {
    "line text \"AB\"", "line 0A  line feed", "line 1B 6D  partial cut", "page 1 page-001.png",
    "line text \"CD\"", "line 0A  line feed", "line 1B 77  full cut",    "page 2 page-002.png",
    "line text \"EF\"", "line 0A  line feed",
};

// However the bytes are split into reads, the same is told in the same order.
TEST(WatchedSession, EveryLineIsToldBeforeThePageItWentOnHoweverTheBytesWereSplit) {
    // The job is 16 bytes. Single bytes part each escape from the byte after it; pieces of three
    // keep both cuts whole but part "C" from "D" and \x05 from \x00.
    for (std::size_t piece : {kJob.size(), std::size_t{1}, std::size_t{3}}) {
        ScratchDirectory dir;
        RecordingWatch watch;
        auto session = watched(dir.path(), watch);
        std::size_t replies = 0;
        for (std::size_t at = 0; at < kJob.size(); at += piece) {
            const std::string chunk = kJob.substr(at, piece);
            session->receive(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
            // Taken after each read and summed, so the total does not depend on which read
            // completed the request.
            replies += session->take_serial_replies().size();
        }
        EXPECT_EQ(watch.told, kTold) << "pieces of " << piece;
        EXPECT_EQ(replies, 1u);
        // "G" is already visible here although no line has been told for it.
        EXPECT_EQ(watch.in_progress, (std::vector<std::string>{"EF", "G"})) << "pieces of " << piece;
        EXPECT_FALSE(std::filesystem::exists(dir / "page-003.png"));
        // The 8 commands are three text runs, three line feeds and two cuts. The status request
        // has its own counter, and "G" is counted only once its run ends, which makes 9 in the
        // next test.
        EXPECT_EQ(watch.counters, (PrinterCounters{kJob.size(), 8, 2, 1})) << "pieces of " << piece;
    }
}

TEST(WatchedSession, TheEndCompletesThePageInProgress) {
    ScratchDirectory dir;
    RecordingWatch watch;
    auto session = watched(dir.path(), watch);
    session->receive(reinterpret_cast<const std::uint8_t*>(kJob.data()), kJob.size());
    std::string error;
    ASSERT_TRUE(session->finish_and_render(dir.path(), &error)) << error;
    // Guards the `size() - 2` below, which would wrap round for a shorter list.
    ASSERT_GE(watch.told.size(), 2u);
    EXPECT_EQ(watch.told.back(), "page 3 page-003.png");
    // Finishing ends the run "G" first and completes the page after it, so the order of line
    // before page holds at the end of a job too.
    EXPECT_EQ(watch.told[watch.told.size() - 2], "line text \"G\"");
    EXPECT_TRUE(watch.in_progress.empty());
    EXPECT_EQ(watch.counters.pages, 3u);
    EXPECT_EQ(watch.counters.commands, 9u);
}

// The page in progress keeps the letters' styles, one run a style, with the
// spaces before letters placed further right unstyled.
TEST(WatchedSession, ThePageInProgressKeepsItsStyles) {
    using quenda::vprinter::ProgressRun;
    ScratchDirectory dir;
    RecordingWatch watch;
    auto session = watched(dir.path(), watch);
    // The literal is broken before "9" because \x01 would otherwise take the 9 as one more hex
    // digit. The s suffix on the last piece covers the joined literal, so its NUL bytes stay in
    // the string.
    const std::string job =
        "\x1b\x45Sum\x1b\x46 \x1bW\x01\x1b\x2d\x01"
        "9\x1bW\x00\x1b\x2d\x00\n"
        "\x1b\x34\x1b\x0f\x00thin\x12\x1b\x35 \x1b\x2d\x02x\n"s;
    session->receive(reinterpret_cast<const std::uint8_t*>(job.data()), job.size());
    ProgressRun sum{"Sum"}, space{" "}, nine{"9"}, thin{"thin"}, x{"x"};
    sum.emphasized = true;
    nine.expanded = true;
    nine.underline = 1;
    thin.italic = thin.condensed = true;
    x.underline = 2;
    const std::vector<quenda::vprinter::ProgressLine> expected = {{sum, space, nine}, {thin, space, x}};
    EXPECT_EQ(watch.styled, expected);
}

TEST(WatchedSession, AChangeOfStateIsToldAtOnce) {
    ScratchDirectory dir;
    RecordingWatch watch;
    auto session = watched(dir.path(), watch);
    // Nothing has been received or applied yet, so making the session must itself have told the
    // state.
    EXPECT_NE(watch.settings.find("drawer=closed"), std::string::npos) << watch.settings;
    std::string error;
    ASSERT_TRUE(session->apply("drawer=open", &error)) << error;
    EXPECT_NE(watch.settings.find("drawer=open"), std::string::npos) << watch.settings;
    // A refused setting must leave the last accepted state standing.
    EXPECT_FALSE(session->apply("drawer=ajar", &error));
    EXPECT_NE(watch.settings.find("drawer=open"), std::string::npos) << watch.settings;
    // No bytes go through receive() here: asking for the status lines counts as a request by
    // itself.
    session->parallel_status_lines();
    EXPECT_EQ(watch.counters.status_requests, 1u);
}

}  // namespace
