// Pictures encoded on the encoder's threads: written one at a time in the
// order they came, each page told with its own pictures and its failure, the
// same bytes with libpng's memory kept, and no signal of the program's taken
// by those threads.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mono_png.h"
#include "picture_encoder.h"

namespace quenda::vprinter {
namespace {

// A picture 8 dots wide: tall ones, of dots that hardly compress, take
// long to encode; one row is done at once.
PackedPicture picture(const std::string& name, int height) {
    PackedPicture p{name, 8, height, {}};
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        noise = noise * 1103515245 + 12345;
        p.rows.push_back(static_cast<uint8_t>(noise >> 16));
    }
    return p;
}

// Records what it is given; refuses the names it is told to.
class RecordingSink {
public:
    explicit RecordingSink(std::set<std::string> refused = {}) : refused_(std::move(refused)) {}
    PictureSink sink() {
        return [this](const std::string& name, std::span<const uint8_t> png, std::string* error) {
            if (inside_.exchange(true)) overlapped_ = true;
            written.push_back(name);
            const bool png_signature = png.size() > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G';
            if (!png_signature) not_png.push_back(name);
            const bool refused = refused_.count(name) > 0;
            if (refused) *error = "no room for " + name;
            inside_ = false;
            return !refused;
        };
    }
    bool overlapped() const { return overlapped_; }

    std::vector<std::string> written;  // in the order given
    std::vector<std::string> not_png;

private:
    std::set<std::string> refused_;
    std::atomic<bool> inside_{false};
    std::atomic<bool> overlapped_{false};
};

TEST(PictureEncoder, WritesOneAtATimeInTheOrderThePicturesCame) {
    RecordingSink recorder;
    PictureEncoder encoder(recorder.sink());
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        // Slow and quick ones in turn: a quick one is encoded first.
        const std::string name = "page-" + std::to_string(i) + ".png";
        encoder.add(PageKind::receipt, picture(name, i % 3 == 0 ? 30000 : 1), true);
        expected.push_back(name);
    }
    const std::vector<WrittenPage> pages = encoder.wait();
    EXPECT_EQ(recorder.written, expected);
    EXPECT_FALSE(recorder.overlapped());
    EXPECT_TRUE(recorder.not_png.empty());
    ASSERT_EQ(pages.size(), expected.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].files, std::vector<std::string>{expected[i]});
        EXPECT_EQ(pages[i].error, "");
    }
    EXPECT_TRUE(encoder.wait().empty()) << "each page is told once";
}

TEST(PictureEncoder, WhatIsQueuedIsWrittenBeforeItGoesEvenUnwaitedFor) {
    for (int pictures : {1, 9}) {  // none started a thread; enough did
        RecordingSink recorder;
        {
            PictureEncoder encoder(recorder.sink());
            for (int i = 0; i < pictures; ++i)
                encoder.add(PageKind::receipt, picture(std::to_string(i), 20000), true);
        }
        EXPECT_EQ(recorder.written.size(), static_cast<size_t>(pictures));
    }
}

// A long receipt's pictures with a document between them; a picture the
// sink refuses fails its own page only, and the rest goes on.
TEST(PictureEncoder, EachPageGetsItsOwnPicturesAndItsFirstFailure) {
    RecordingSink recorder({"page-001-2.png", "page-001-3.png"});
    PictureEncoder encoder(recorder.sink());
    encoder.add(PageKind::receipt, picture("page-001.png", 20000), false);
    encoder.add(PageKind::document, picture("document-001.png", 1), true);
    encoder.add(PageKind::receipt, picture("page-001-2.png", 1), false);
    encoder.add(PageKind::receipt, picture("page-001-3.png", 1), false);
    encoder.add(PageKind::receipt, std::nullopt, true);  // ends with no picture of its own
    encoder.add(PageKind::receipt, picture("page-002.png", 1), true);
    const std::vector<WrittenPage> pages = encoder.wait();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].files, std::vector<std::string>{"document-001.png"});
    EXPECT_EQ(pages[0].error, "");
    EXPECT_EQ(pages[1].files, std::vector<std::string>{"page-001.png"});
    EXPECT_EQ(pages[1].error, "no room for page-001-2.png");
    EXPECT_EQ(pages[2].files, std::vector<std::string>{"page-002.png"});
    EXPECT_EQ(pages[2].error, "");
    EXPECT_EQ(recorder.written.size(), 5u);
}

// libpng's memory kept from picture to picture, pictures of other sizes
// between them, changes no byte.
TEST(PngMemory, PicturesEncodedWithItAreTheSameAsWithout) {
    PngMemory memory;
    for (int height : {20000, 1, 300, 20000, 1}) {
        const PackedPicture p = picture("p", height);
        std::vector<uint8_t> kept, plain;
        for (auto [png, with] :
             {std::pair{&kept, &memory}, std::pair{&plain, static_cast<PngMemory*>(nullptr)}}) {
            MonoPngEncoder encoder(p.width, p.height, png, with);
            for (uint8_t row : p.rows) encoder.write_row(&row);
            ASSERT_TRUE(encoder.finish()) << encoder.error();
        }
        EXPECT_EQ(kept, plain) << height << " rows";
        EXPECT_GT(plain.size(), 50u);
    }
}

// The threads there are besides this one, from /proc.
std::set<std::string> other_threads() {
    std::set<std::string> tids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (task.path().filename() != std::to_string(gettid())) tids.insert(task.path().filename());
    return tids;
}

// A program that takes its signals from a descriptor (signalfd) blocks them
// in its own threads; a thread that did not would take them unseen.
TEST(PictureEncoder, ItsThreadsBlockEverySignal) {
    const std::set<std::string> before = other_threads();
    RecordingSink recorder;
    PictureEncoder encoder(recorder.sink());
    // Pictures faster than they are encoded start the threads.
    for (int i = 0; i < 6; ++i) encoder.add(PageKind::receipt, picture(std::to_string(i), 20000), true);
    int started = 0;
    for (const std::string& tid : other_threads()) {
        if (before.count(tid)) continue;
        ++started;
        std::ifstream status("/proc/self/task/" + tid + "/status");
        std::string line;
        uint64_t blocked = 0;
        while (std::getline(status, line))
            if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
        // Signals 1 to 31 (bit 0 for signal 1), all but the two that cannot be blocked.
        const uint64_t blockable = 0x7FFFFFFFu & ~(1u << (SIGKILL - 1)) & ~(1u << (SIGSTOP - 1));
        EXPECT_EQ(blocked & 0x7FFFFFFF, blockable) << "thread " << tid << std::hex << ": " << blocked;
    }
    EXPECT_GT(started, 0) << "no thread was started to look at";
    EXPECT_EQ(encoder.wait().size(), 6u);
}

}  // namespace
}  // namespace quenda::vprinter
