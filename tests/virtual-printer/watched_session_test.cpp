// The core behind a live view: each page written as it completes, every
// transcript line tied to the page it went on, the state and the counters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core_session.h"
#include "programs.h"

namespace {

using quenda::vprinter::PrinterCounters;
using quenda_test::ScratchDirectory;

// What the session told, in order, as text: "line 3 p0 ...", "page 0 page 1 page-001.png".
class RecordingWatch : public quenda::vprinter::PrinterWatch {
public:
    void transcript_line(std::size_t number, const std::string& text, std::size_t page) override {
        told.push_back("line " + std::to_string(number) + " p" + std::to_string(page) + " " + text);
    }
    void page_complete(std::size_t page, const std::string& title, const std::vector<std::string>& files,
                       std::chrono::system_clock::time_point) override {
        std::string entry = "page " + std::to_string(page) + " " + title;
        for (const auto& f : files) entry += " " + f;
        told.push_back(entry);
    }
    void page_in_progress(const std::vector<std::string>& lines) override { in_progress = lines; }
    void state(const std::string& s, const PrinterCounters& c) override {
        settings = s;
        counters = c;
    }

    std::vector<std::string> told;
    std::vector<std::string> in_progress;
    std::string settings;
    PrinterCounters counters;
};

// Two receipts cut, a third in progress; a status request between them.
using namespace std::string_literals;
const std::string kJob = "AB\n\x1b\x6d"s + "CD\n\x05\x00\x1b\x77"s + "EF\nG"s;

const std::vector<std::string> kTold = {
    "line 0 p0 text \"AB\"",      "line 1 p0 0A  line feed",    "line 2 p0 1B 6D  partial cut",
    "page 0 page 1 page-001.png", "line 3 p1 text \"CD\"",      "line 4 p1 0A  line feed",
    "line 5 p1 1B 77  full cut",  "page 1 page 2 page-002.png", "line 6 p2 text \"EF\"",
    "line 7 p2 0A  line feed",
};

// However the bytes are split into reads, the same is told in the same order.
TEST(WatchedSession, EveryLineIsToldWithThePageItWentOnHoweverTheBytesWereSplit) {
    for (std::size_t piece : {kJob.size(), std::size_t{1}, std::size_t{3}}) {
        ScratchDirectory dir;
        RecordingWatch watch;
        auto session = quenda::vprinter::make_watched_core_session(watch, dir.path());
        std::size_t replies = 0;
        for (std::size_t at = 0; at < kJob.size(); at += piece) {
            const std::string chunk = kJob.substr(at, piece);
            session->receive(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
            replies += session->take_serial_replies().size();
        }
        EXPECT_EQ(watch.told, kTold) << "pieces of " << piece;
        EXPECT_EQ(replies, 1u);
        EXPECT_EQ(watch.in_progress, (std::vector<std::string>{"EF", "G"})) << "pieces of " << piece;
        // Written as they completed, before the end.
        EXPECT_TRUE(std::filesystem::exists(dir / "page-001.png"));
        EXPECT_TRUE(std::filesystem::exists(dir / "page-002.png"));
        EXPECT_FALSE(std::filesystem::exists(dir / "page-003.png"));
        EXPECT_EQ(watch.counters, (PrinterCounters{kJob.size(), 8, 2, 1})) << "pieces of " << piece;
    }
}

TEST(WatchedSession, TheEndCompletesThePageInProgressAndWritesTheTranscript) {
    ScratchDirectory dir;
    RecordingWatch watch;
    auto session = quenda::vprinter::make_watched_core_session(watch, dir.path() + "/new");
    session->receive(reinterpret_cast<const std::uint8_t*>(kJob.data()), kJob.size());
    std::string error;
    ASSERT_TRUE(session->finish_and_render(dir.path() + "/new", &error)) << error;
    EXPECT_EQ(watch.told.back(), "page 2 page 3 page-003.png");
    EXPECT_EQ(watch.told[watch.told.size() - 2], "line 8 p2 text \"G\"");
    EXPECT_TRUE(watch.in_progress.empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "new/page-003.png"));
    std::ifstream transcript(dir / "new/transcript.txt");
    std::string line;
    int lines = 0;
    while (std::getline(transcript, line)) ++lines;
    EXPECT_EQ(lines, 9);
}

TEST(WatchedSession, AChangeOfStateIsToldAtOnce) {
    ScratchDirectory dir;
    RecordingWatch watch;
    auto session = quenda::vprinter::make_watched_core_session(watch, dir.path());
    EXPECT_NE(watch.settings.find("drawer=closed"), std::string::npos) << watch.settings;
    std::string error;
    ASSERT_TRUE(session->apply("drawer=open", &error)) << error;
    EXPECT_NE(watch.settings.find("drawer=open"), std::string::npos) << watch.settings;
    EXPECT_FALSE(session->apply("drawer=ajar", &error));
    EXPECT_NE(watch.settings.find("drawer=open"), std::string::npos) << watch.settings;
    session->parallel_status_lines();
    EXPECT_EQ(watch.counters.status_requests, 1u);
}

}  // namespace
