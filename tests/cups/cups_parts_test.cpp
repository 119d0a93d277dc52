// The CUPS driver's parts: device URIs, the port listing, what a status
// reading tells CUPS, the job options and the text filter's lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device_uri.h"
#include "job_options.h"
#include "port_discovery.h"
#include "printer_state.h"
#include "text_lines.h"

namespace {

using namespace quenda::cups;
namespace fs = std::filesystem;

TEST(DeviceUri, NamesThePortAndItsSettings) {
    struct Case {
        const char* uri;
        const char* device;
        Link link;
        unsigned baud;
        int model;
    } cases[] = {
        {"quenda:/dev/ttyS0", "/dev/ttyS0", Link::serial, 9600, 0},
        {"quenda:/dev/ttyS1?baud=115200&model=dot-matrix", "/dev/ttyS1", Link::serial, 115200, 1},
        {"quenda:///dev/ttyS-receipt?model=thermal", "/dev/ttyS-receipt", Link::serial, 9600, 0},
        {"quenda:/dev/parport0?model=dot-matrix", "/dev/parport0", Link::parallel, 9600, 1},
    };
    for (const Case& c : cases) {
        std::string why;
        auto uri = parse_device_uri(c.uri, &why);
        // ASSERT rather than EXPECT, because the lines below dereference the result.
        ASSERT_TRUE(uri) << c.uri << ": " << why;
        EXPECT_EQ(uri->device, c.device) << c.uri;
        EXPECT_EQ(uri->link, c.link) << c.uri;
        EXPECT_EQ(uri->baud, c.baud) << c.uri;
        EXPECT_EQ(uri->model, c.model) << c.uri;
    }
}

// Each case breaks one rule. A plain ttyUSB0 is refused, a name that merely starts with a valid
// port does not pass, "96OO" ends in letters, and a baud on a parallel port is refused even though
// 9600 is a valid rate.
TEST(DeviceUri, RefusesWhatTheLibraryCannotOpenSayingWhy) {
    struct Case {
        const char* uri;
        const char* why;
    } cases[] = {
        {"serial:/dev/ttyS0", "must begin with quenda:"},
        {"quenda://printer.local/dev/ttyS0", "names no local port"},
        {"quenda:/dev/ttyUSB0", "is not a port of the printer"},
        {"quenda:/dev/ttyS", "is not a port of the printer"},
        {"quenda:/dev/ttyS0/../../etc/passwd", "is not a port of the printer"},
        {"quenda:/dev/ttyS0?baud=9601", "not a rate of the printer"},
        {"quenda:/dev/ttyS0?baud=96OO", "not a rate of the printer"},
        {"quenda:/dev/ttyS0?model=laser", "neither thermal nor dot-matrix"},
        {"quenda:/dev/ttyS0?speed=fast", "unknown setting \"speed\""},
        {"quenda:/dev/ttyS0?baud", "has no value"},
        {"quenda:/dev/parport0?baud=9600", "serial ports only"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(parse_device_uri(c.uri, &why)) << c.uri;
        // Only a fragment of the message is compared, so the words around it can change without
        // breaking the test.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.uri << ": " << why;
    }
}

class PortDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's trees.
        // Nothing is created here, only leftovers removed; a test that calls file() gets its
        // directories from there.
        root_ = fs::temp_directory_path() / ("quenda-discovery-" + std::to_string(getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void file(const std::string& path, const std::string& text) {
        fs::create_directories((root_ / path).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before find_ports reads it.
        std::ofstream(root_ / path) << text;
    }
    fs::path root_;
};

// ttyS0 is listed for its nonzero type; ttyS1 has type 0, ttyS2 has no type and a zero clock, and
// tty1 has the wrong name despite its type 4. The comparison also fixes the order: UARTs, adapter
// links, parallel ports.
TEST_F(PortDiscovery, ListsUartsAdapterLinksAndParallelPortsOnly) {
    file("sys/class/tty/ttyS0/type", "4\n");  // a 16550A
    file("sys/class/tty/ttyS1/type", "0\n");  // reserved, no UART
    file("sys/class/tty/ttyS2/uartclk", "0\n");
    file("sys/class/tty/tty1/type", "4\n");
    file("dev/ttyS0", "");
    // The parent directory dev exists only because file("dev/ttyS0") ran first. The link dangles,
    // as no ttyUSB0 is made under the root, and is still expected in the listing.
    fs::create_symlink("ttyUSB0", root_ / "dev/ttyS-receipt");
    fs::create_directories(root_ / "sys/class/ppdev/parport0");
    std::vector<std::string> found;
    // The root serves only for the lookup: the expected URIs start at /dev, without the temporary
    // directory.
    for (const FoundPort& port : find_ports(root_.string())) found.push_back(discovery_line(port));
    EXPECT_EQ(found, (std::vector<std::string>{
                         "direct quenda:/dev/ttyS0?baud=9600 \"Tarvosa Quenda\" \"Tarvosa Quenda (serial "
                         "/dev/ttyS0)\" \"MFG:Tarvosa;MDL:Quenda;CMD:Quenda;\" \"\"",
                         "direct quenda:/dev/ttyS-receipt?baud=9600 \"Tarvosa Quenda\" \"Tarvosa Quenda (USB "
                         "serial /dev/ttyS-receipt)\" \"MFG:Tarvosa;MDL:Quenda;CMD:Quenda;\" \"\"",
                         "direct quenda:/dev/parport0 \"Tarvosa Quenda\" \"Tarvosa Quenda (parallel "
                         "/dev/parport0)\" \"MFG:Tarvosa;MDL:Quenda;CMD:Quenda;\" \"\"",
                     }));
}

// The root directory itself does not exist in this test, since SetUp only removes it, so
// find_ports has to return an empty list for missing directories.
TEST_F(PortDiscovery, FindsNothingWhereSysfsHasNoPorts) { EXPECT_TRUE(find_ports(root_.string()).empty()); }

// A reason does not by itself stop printing: 5 reports low paper and stays printable, while 32 and
// the offline codes do not. 0 and -2 both count as offline.
TEST(PrinterState, EachStatusCodeGivesItsReasonsOnBothLinks) {
    struct Case {
        int code;
        std::set<std::string> reasons;
        bool printable;
    } cases[] = {
        {24, {}, true},
        {144, {}, true},
        {5, {"media-low-report"}, true},
        {32, {"media-empty-error"}, false},
        {9, {"offline-report"}, false},
        {79, {"offline-report"}, false},
        {0, {"offline-report"}, false},
        {-2, {"offline-report"}, false},
    };
    for (const Case& c : cases) {
        Reading reading = read_status_code(c.code);
        EXPECT_EQ(reading.reasons, c.reasons) << c.code;
        EXPECT_EQ(reading.printable, c.printable) << c.code;
    }
    EXPECT_EQ(read_status_code(-2).message, "no answer from the printer");
}

TEST(PrinterState, AFirstReadingClearsWhatAnEarlierJobLeftShown) {
    // The first state names all four reasons, since what is shown from before is unknown: code 5
    // sets one and clears the other three. With no reasons there is no "+" line.
    EXPECT_EQ(first_state(read_status_code(5).reasons),
              "STATE: -cash-drawer-open-report,media-empty-error,offline-report\nSTATE: +media-low-report\n");
    EXPECT_EQ(first_state({}),
              "STATE: -cash-drawer-open-report,media-empty-error,media-low-report,offline-report\n");
}

// The arguments are the old and the new set. Removals come before additions, names within a line
// are sorted, and a reason in both sets is not mentioned, like the open drawer in the third case.
// Equal sets give no line.
TEST(PrinterState, StateLinesAddAndRemoveOnlyWhatChanged) {
    EXPECT_EQ(state_changes({}, {}), "");
    EXPECT_EQ(state_changes({}, {"media-empty-error", kDrawerOpenReason}),
              "STATE: +cash-drawer-open-report,media-empty-error\n");
    EXPECT_EQ(state_changes({"media-empty-error", kDrawerOpenReason}, {kDrawerOpenReason}),
              "STATE: -media-empty-error\n");
    EXPECT_EQ(state_changes({"offline-report"}, {"media-low-report"}),
              "STATE: -offline-report\nSTATE: +media-low-report\n");
}

TEST(JobOptions, CutAndLetterTypeFromTheOptionString) {
    std::string why;
    // Options of other origin, such as number-up, are passed over and leave the defaults: cut 0
    // and letter type 1.
    auto defaults = parse_job_options("job-uuid=urn:x number-up=1", &why);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->cut, 0);
    EXPECT_EQ(defaults->letter_type, 1);
    auto chosen = parse_job_options("quenda-cut=none quenda-letter=condensed", &why);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->cut, -1);
    EXPECT_EQ(chosen->letter_type, 0);
    EXPECT_EQ(parse_job_options("quenda-cut=full", &why)->cut, 1);
    // An unknown value of a known option refuses the whole string instead of falling back to the
    // default, and `why` lists the choices.
    EXPECT_FALSE(parse_job_options("quenda-cut=half", &why));
    EXPECT_EQ(why, "quenda-cut=half is not one of partial, full, none");
}

// A tab fills up to the next multiple of eight columns: after "a" it is 7 spaces, after eight
// letters a full 8. The carriage return is dropped.
TEST(TextLines, Utf8BecomesTheCodePageAndTheReplacementsAreNamed) {
    struct Case {
        std::string utf8, cp850;
    } cases[] = {
        {"feij\u00e3o com a\u00e7\u00facar",
         "feij\xc6o com a\x87\xa3"
         "car"},
        {"Caf\u00e9 \u20ac 2,50", "Caf\x82 EUR 2,50"},
        {"a\tb\r", "a       b"},
        {"12345678\tx", "12345678        x"},
        {"\u65e5\u672c \u00e9", "?? \x82"},  // no replacement: '?'
        {"bad \xff byte", "bad ? byte"},
        {"\u20ac\xc3", "EUR?"},  // a cut-off sequence after a replaced letter
    };
    // One object converts all cases, so replaced() gathers letters across them and names the euro
    // once although it occurs twice. Malformed bytes become '?' without being listed, and é is not
    // listed because the code page has it.
    TextLines lines;
    for (const Case& c : cases) EXPECT_EQ(lines.convert(c.utf8), c.cp850) << c.utf8;
    EXPECT_EQ(lines.replaced(),
              (std::map<std::string, std::string>{{"\u20ac", "EUR"}, {"\u65e5", "?"}, {"\u672c", "?"}}));
}

}  // namespace
