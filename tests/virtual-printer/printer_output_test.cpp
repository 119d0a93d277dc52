// The printer's output as it prints: each page written, and told of, as soon
// as it is complete; and written only where the user asked, through no link
// and into no one else's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "output_directory.h"
#include "printer_core.h"
#include "printer_output.h"
#include "programs.h"

namespace quenda::vprinter {
namespace {

namespace fs = std::filesystem;

// Drives the printer's output in two ways: in process, with a PrinterCore feeding a PrinterOutput
// that writes into a scratch folder, and as the built program, judged by its exit status, messages
// and files. In process, the bytes fed become finished pages, their pictures are written, and a
// listener records what it is told. The listener's list is read only after write_transcript or
// finish, since those wait for the pictures. This fixture gives the tests their temporary folder
// and the call that runs the program.
class Scratch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

    static std::string read(const fs::path& file) { return quenda_test::read_file(file.string()); }
    static quenda_test::Outcome run(const std::vector<std::string>& args) {
        std::vector<std::string> argv{QUENDA_VPRINTER_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return quenda_test::run(argv);
    }

    const quenda_test::ScratchDirectory scratch_;
    const fs::path root_{scratch_.path()};
};

class Pages : public PageListener {
public:
    void page_complete(const CompletedPage& page) override { told.push_back(page); }
    std::vector<CompletedPage> told;
};

// A core whose pages are written into a folder as they are printed.
struct StreamedPrinter {
    // A constructor cannot use ASSERT, so a folder that fails to open leaves output null, and the
    // tests check output before they use it.
    explicit StreamedPrinter(const fs::path& dir) {
        std::string error;
        std::optional<OutputDirectory> out = OutputDirectory::open(dir, &error);
        EXPECT_TRUE(out) << error;
        if (!out) return;
        output = std::make_unique<PrinterOutput>(std::move(*out), &pages);
        output->attach(core);
    }
    // The order matters: core is built from clock.source(), and output, which is given a pointer
    // to pages and attached to core, comes last so that it is destroyed while both still exist.
    ManualClock clock;
    PrinterCore core{Settings{}, clock.source()};
    Pages pages;
    std::unique_ptr<PrinterOutput> output;
};

using StreamedOutput = Scratch;

TEST_F(StreamedOutput, EachPageIsWrittenAndToldOfAsSoonAsItIsCut) {
    StreamedPrinter printer(root_ / "out");
    ASSERT_TRUE(printer.output);
    std::string error;

    printer.core.feed("one\n\x1B\x6D");
    printer.output->write_transcript();  // as every reader does after feeding: waits for the pictures
    ASSERT_EQ(printer.pages.told.size(), 1u);
    EXPECT_FALSE(printer.pages.told[0].document);
    EXPECT_EQ(printer.pages.told[0].number, 1);
    EXPECT_EQ(printer.pages.told[0].files,
              std::vector<std::string>{(root_ / "out" / "page-001.png").string()});
    EXPECT_EQ(read(root_ / "out" / "page-001.png").substr(1, 3), "PNG");
    EXPECT_EQ(read(root_ / "out" / "transcript.txt"), "text \"one\"\n0A  line feed\n1B 6D  partial cut\n");
    EXPECT_TRUE(printer.core.pages().empty());

    printer.core.feed("two\n");
    printer.core.finish();
    ASSERT_TRUE(printer.output->finish(&error)) << error;
    ASSERT_EQ(printer.pages.told.size(), 2u);
    EXPECT_EQ(printer.pages.told[1].number, 2);
    EXPECT_TRUE(fs::exists(root_ / "out" / "page-002.png"));
    EXPECT_EQ(printer.output->pages_written(), 2);
    // Three lines for the first page (text, line feed, cut) and two for the second (text, line
    // feed).
    EXPECT_EQ(printer.output->transcript_lines_written(), 5u);
}

TEST_F(StreamedOutput, ALongPageIsWrittenPictureByPictureWhileItIsPrinted) {
    StreamedPrinter printer(root_);
    ASSERT_TRUE(printer.output);
    std::string error;

    // 1,500 lines of 24 dots: more than one picture holds (1,364 lines).
    for (int i = 0; i < 1500; ++i) printer.core.feed("line " + std::to_string(i) + "\n");
    // The first 1,364 lines fill one picture, which is written though the page is still open; the
    // other 136 wait for the page's end, so there is no second file and the listener has heard
    // nothing.
    printer.output->write_transcript();
    EXPECT_TRUE(fs::exists(root_ / "page-001.png"));
    EXPECT_FALSE(fs::exists(root_ / "page-001-2.png"));
    EXPECT_TRUE(printer.pages.told.empty());

    // The full cut ends the page: the remaining lines become its second picture, and the listener
    // is told once, with both files in printing order.
    printer.core.feed("\x1B\x77");
    printer.output->write_transcript();
    ASSERT_EQ(printer.pages.told.size(), 1u);
    EXPECT_EQ(printer.pages.told[0].files, (std::vector<std::string>{(root_ / "page-001.png").string(),
                                                                     (root_ / "page-001-2.png").string()}));
    printer.core.finish();
    EXPECT_TRUE(printer.output->finish(&error)) << error;
}

// A picture that cannot be written (a folder is in its place) fails the run
// with its name; the pages after it are written and told all the same.
TEST_F(StreamedOutput, APictureThatCannotBeWrittenIsReportedAndThePagesAfterItGoOn) {
    // The folder inside makes page-002.png a non-empty folder, which a file cannot be renamed over
    // and a plain remove cannot clear away.
    fs::create_directories(root_ / "out" / "page-002.png" / "in-the-way");
    StreamedPrinter printer(root_ / "out");
    ASSERT_TRUE(printer.output);
    std::string error;
    printer.core.feed(
        "one\n\x1B\x6D"
        "two\n\x1B\x6D"
        "three\n\x1B\x6D");
    printer.core.finish();
    EXPECT_FALSE(printer.output->finish(&error));
    EXPECT_NE(error.find("cannot write " + (root_ / "out" / "page-002.png").string()), std::string::npos)
        << error;
    // The failed page is still told, in its turn and under its own number but with no files, and
    // page 3 keeps its usual name.
    ASSERT_EQ(printer.pages.told.size(), 3u);
    EXPECT_EQ(printer.pages.told[1].number, 2);
    EXPECT_TRUE(printer.pages.told[1].files.empty());
    EXPECT_EQ(printer.pages.told[2].files,
              std::vector<std::string>{(root_ / "out" / "page-003.png").string()});
    EXPECT_TRUE(fs::exists(root_ / "out" / "page-003.png"));
}

// A full disk (here a file size limit, which cuts a write short the same way)
// leaves the transcript in whole lines, and the message says how many.
TEST_F(StreamedOutput, AFullDiskLeavesTheTranscriptInWholeLinesAndSaysHowMany) {
    std::string receipt;
    for (int i = 0; i < 1000; ++i) receipt += "line " + std::to_string(i) + "\n";
    const std::string input = (root_ / "receipt.bin").string();
    std::ofstream(input) << receipt;
    const quenda_test::Outcome whole = run({"render", "--out", (root_ / "whole").string(), "--input", input});
    ASSERT_EQ(whole.exit_status, 0) << whole.err;
    const std::string all = read(root_ / "whole" / "transcript.txt");
    ASSERT_GT(all.size(), 20000u);

    // 21 blocks of 512 bytes: the limit falls inside a line.
    const quenda_test::Outcome cut = quenda_test::run(
        {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 21; exec \"$0\" render --out \"$1\" --input \"$2\"",
         QUENDA_VPRINTER_PROGRAM, (root_ / "cut").string(), input});
    // The shell ignores SIGXFSZ and exec passes that on, so a write past the limit fails with
    // EFBIG (File too large) instead of killing the program, which can then report it and exit
    // with 1.
    EXPECT_EQ(cut.exit_status, 1) << cut.err;
    const std::string kept = read(root_ / "cut" / "transcript.txt");
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 21u * 512);
    EXPECT_EQ(kept.back(), '\n');
    EXPECT_EQ(all.compare(0, kept.size(), kept), 0) << "not the transcript's first lines";
    const auto lines = std::count(kept.begin(), kept.end(), '\n');
    EXPECT_NE(
        cut.err.find("File too large; transcript.txt holds its first " + std::to_string(lines) + " lines"),
        std::string::npos)
        << cut.err;
}

using OutputFolder = Scratch;

TEST_F(OutputFolder, LinksPlantedUnderItsFileNamesAreReplacedNotFollowed) {
    const fs::path out = root_ / "out", victim = root_ / "victim";
    fs::create_directory(out);
    std::ofstream(victim) << "secret";
    // The victim is writable by this user, so a write through one of the links would succeed and
    // show as a changed text below.
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    // A one-line receipt writes the first two names; page-001-2.png comes only with a page too
    // tall for one picture, so this run has no reason to touch that link.
    for (const char* name : {"transcript.txt", "page-001.png", "page-001-2.png"})
        fs::create_symlink(victim, out / name);
    std::ofstream(root_ / "job.bin") << "Hi\n";

    const quenda_test::Outcome render =
        run({"render", "--out", out.string(), "--input", (root_ / "job.bin").string()});
    EXPECT_EQ(render.exit_status, 0) << render.err;
    EXPECT_EQ(render.out, "1 page(s), 2 transcript line(s) in " + out.string() + "\n");
    EXPECT_EQ(read(victim), "secret");
    // symlink_status looks at the name itself; status would follow a link to the victim and report
    // a regular file either way.
    EXPECT_EQ(fs::symlink_status(out / "transcript.txt").type(), fs::file_type::regular);
    EXPECT_EQ(fs::symlink_status(out / "page-001.png").type(), fs::file_type::regular);
    EXPECT_EQ(read(out / "transcript.txt"), "text \"Hi\"\n0A  line feed\n");
    // A link the run did not write over is the user's: left as it is.
    EXPECT_EQ(fs::symlink_status(out / "page-001-2.png").type(), fs::file_type::symlink);
}

TEST_F(OutputFolder, IsRefusedWhenItIsALinkOrAnotherUsersBeforeAnythingIsWritten) {
    const fs::path target = root_ / "target", link = root_ / "link", dangling = root_ / "dangling",
                   foreign = root_ / "foreign";
    fs::create_directory(target);
    fs::create_directory_symlink(target, link);
    fs::create_directory_symlink(root_ / "nowhere", dangling);
    fs::create_directory(foreign);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, chown(foreign.c_str(), 65534, 65534));
    }
    const struct {
        fs::path out;
        const char* why;
    } cases[] = {
        {link, "is a symbolic link"}, {dangling, "is a symbolic link"}, {foreign, "belongs to another user"}};
    for (const auto& c : cases) {
        if (c.out == foreign && !root) continue;  // only root can hand a folder to another user
        const std::vector<std::string> commands[] = {
            {"render", "--input", "/dev/null", "--out", c.out.string()},
            {"run", "--out", c.out.string(), "--", "/bin/true"}};
        for (const auto& command : commands) {
            const quenda_test::Outcome o = run(command);
            EXPECT_EQ(o.exit_status, 1) << command[0] << " " << c.out << ": " << o.err;
            EXPECT_NE(std::string::npos, o.err.find(c.why)) << command[0] << " " << c.out << ": " << o.err;
        }
    }
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
    EXPECT_TRUE(fs::is_empty(foreign));
    if (!root) GTEST_SKIP() << "the folder of another user needs root to be made";
}

TEST_F(OutputFolder, ANewOneHasAtMost0755AndAtLeast0700AsTheUmaskAllows) {
    // The mode is 0755 less the umask's bits, with the owner's bits put back: 027 gives 0750,
    // while 0277 would leave 0500 and comes out as 0700.
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0755}, {000, 0755}, {027, 0750}, {077, 0700}, {0277, 0700}};
    for (const auto& c : cases) {
        // Both levels are missing, so open has to make the two of them; had the parent lost its
        // owner write bit under 0277, an ordinary user could not create out inside it.
        const fs::path dir = root_ / ("umask-" + std::to_string(c.umask)) / "out";
        const mode_t previous = umask(c.umask);
        std::string error;
        const bool opened = OutputDirectory::open(dir, &error).has_value();
        // The umask belongs to the whole process, so it is put back before the assertions, where a
        // failure would leave the test early.
        umask(previous);
        ASSERT_TRUE(opened) << error;
        for (const fs::path& made : {dir, dir.parent_path()}) {
            struct stat st {};
            ASSERT_EQ(0, stat(made.c_str(), &st));
            EXPECT_EQ(st.st_mode & 07777, c.mode) << made << " under umask " << std::oct << c.umask;
        }
    }
}

}  // namespace
}  // namespace quenda::vprinter
