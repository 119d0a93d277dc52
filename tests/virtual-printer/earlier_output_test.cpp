// A run's output folder is cleared of the pages and transcript an earlier run
// wrote, and of nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "earlier_output.h"
#include "programs.h"

namespace {

namespace fs = std::filesystem;
using quenda::vprinter::is_printer_output_name;
using quenda::vprinter::remove_earlier_output;

// A name counts if it is transcript.txt exactly, or page- or document-, a number, an optional
// second number after a dash, and .png in small letters. The number may have more than three
// digits, and the whole name must match, so a trailing ~ or .bak rules it out.
TEST(EarlierOutput, OnlyThePrintersOwnNamesAreItsOutput) {
    struct Case {
        const char* name;
        bool printers;
    };
    for (const Case& c :
         {Case{"transcript.txt", true}, Case{"page-001.png", true}, Case{"page-001-2.png", true},
          Case{"document-012.png", true}, Case{"page-1234.png", true}, Case{"transcript.txt~", false},
          Case{"page-.png", false}, Case{"page-001-.png", false}, Case{"page--001.png", false},
          Case{"page-001.png.bak", false}, Case{"page-cover.png", false}, Case{"photo-001.png", false},
          Case{"page-001.PNG", false}, Case{"notes.txt", false}, Case{"receipt.png", false}})
        EXPECT_EQ(c.printers, is_printer_output_name(c.name)) << c.name;
}

class EarlierOutputFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no test writes or removes
        // files under a path that was not set up.
        ASSERT_TRUE(scratch_.ok());
        fs::create_directory(out_);
    }
    static void write(const fs::path& file) { std::ofstream(file) << "x"; }
    const quenda_test::ScratchDirectory scratch_;
    // Members are initialised in the order of declaration: scratch_ must come first because root_
    // takes its path, and root_ must come before out_.
    const fs::path root_ = scratch_.path(), out_ = root_ / "out";
};

TEST_F(EarlierOutputFolder, RemovesThePagesAndTranscriptAndLeavesEverythingElse) {
    for (const char* name : {"transcript.txt", "page-001.png", "page-002.png", "page-002-2.png",
                             "document-001.png", "notes.txt", "page-cover.png"})
        write(out_ / name);
    fs::create_directory(out_ / "page-009.png");  // a folder with such a name is the user's
    write(root_ / "elsewhere.png");
    fs::create_symlink(root_ / "elsewhere.png", out_ / "page-003.png");  // a link is not followed nor removed

    std::string error;
    ASSERT_TRUE(remove_earlier_output(out_, &error)) << error;

    std::set<std::string> left;
    // Directory entries come in no fixed order, so the names are compared as a set.
    for (const auto& entry : fs::directory_iterator(out_)) left.insert(entry.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"notes.txt", "page-cover.png", "page-009.png", "page-003.png"}), left);
    EXPECT_TRUE(fs::is_regular_file(root_ / "elsewhere.png"));
}

// The path is still missing afterwards: success must not come from creating the folder.
TEST_F(EarlierOutputFolder, AFolderNotThereYetIsAlreadyClear) {
    std::string error;
    EXPECT_TRUE(remove_earlier_output(root_ / "not-yet", &error)) << error;
    EXPECT_FALSE(fs::exists(root_ / "not-yet"));
}

TEST_F(EarlierOutputFolder, AFolderThatIsASymbolicLinkIsNotEntered) {
    write(out_ / "page-001.png");
    fs::create_directory_symlink(out_, root_ / "link");
    std::string error;
    // The link leads to a real folder with a page in it, so the page's survival shows that nothing
    // was removed through the link.
    EXPECT_FALSE(remove_earlier_output(root_ / "link", &error));
    EXPECT_NE(std::string::npos, error.find("symbolic link")) << error;
    EXPECT_TRUE(fs::exists(out_ / "page-001.png"));
}

}  // namespace
