/*
 * Checks how textual key=value assignments change a Settings object, with describe() serving as
 * the view of the whole state. Accepted texts are run through apply() and the full description is
 * compared, so a change that leaks into another setting fails as well. Refused texts must make
 * apply() return false, fill in an exact error message and leave the description as it was. The
 * expected strings fix both wording and field order, so a new field in describe() means updating
 * the tables here.
 */
#include <gtest/gtest.h>

#include "settings.h"

namespace quenda::vprinter {
namespace {

// Pins the baseline that the next test's expected strings build on. No buffer field appears here;
// it shows up in the description once a buffer size has been assigned.
TEST(Settings, DefaultsDescribeThemselves) {
    EXPECT_EQ(Settings{}.describe(),
              "paper=ok drawer=closed document=absent presenter=empty offline=no "
              "codepage=cp850 speed=instant status-transcript=no");
}

// Descriptions are normalised rather than echoed: "offline=on" is accepted as another spelling and
// reads back as "offline=yes". Values with a count, such as "out-after:rows:300", read back in
// full.
TEST(Settings, EachAssignmentChangesOneSetting) {
    const struct {
        const char* assignment;
        const char* described;
    } cases[] = {
        {"paper=near-end",
         "paper=near-end drawer=closed document=absent presenter=empty offline=no codepage=cp850 "
         "speed=instant status-transcript=no"},
        {"paper=out",
         "paper=out drawer=closed document=absent presenter=empty offline=no codepage=cp850 speed=instant "
         "status-transcript=no"},
        {"drawer=open",
         "paper=ok drawer=open document=absent presenter=empty offline=no codepage=cp850 speed=instant "
         "status-transcript=no"},
        {"document=present",
         "paper=ok drawer=closed document=present presenter=empty offline=no codepage=cp850 speed=instant "
         "status-transcript=no"},
        {"document=after:3",
         "paper=ok drawer=closed document=after:3 presenter=empty offline=no codepage=cp850 speed=instant "
         "status-transcript=no"},
        {"presenter=holding",
         "paper=ok drawer=closed document=absent presenter=holding offline=no codepage=cp850 speed=instant "
         "status-transcript=no"},
        {"offline=yes",
         "paper=ok drawer=closed document=absent presenter=empty offline=yes codepage=cp850 speed=instant "
         "status-transcript=no"},
        {"offline=on",
         "paper=ok drawer=closed document=absent presenter=empty offline=yes codepage=cp850 speed=instant "
         "status-transcript=no"},
        {"codepage=cp437",
         "paper=ok drawer=closed document=absent presenter=empty offline=no codepage=cp437 speed=instant "
         "status-transcript=no"},
        {"codepage=latin1",
         "paper=ok drawer=closed document=absent presenter=empty offline=no codepage=latin1 speed=instant "
         "status-transcript=no"},
        {"speed=bytes:1200",
         "paper=ok drawer=closed document=absent presenter=empty offline=no codepage=cp850 speed=bytes:1200 "
         "status-transcript=no"},
        {"speed=lines:20",
         "paper=ok drawer=closed document=absent presenter=empty offline=no codepage=cp850 speed=lines:20 "
         "status-transcript=no"},
        {"status-transcript=yes",
         "paper=ok drawer=closed document=absent presenter=empty offline=no codepage=cp850 speed=instant "
         "status-transcript=yes"},
        {"paper=out-after:rows:300",
         "paper=out-after:rows:300 drawer=closed document=absent presenter=empty offline=no codepage=cp850 "
         "speed=instant status-transcript=no"},
        {"buffer=256",
         "paper=ok drawer=closed document=absent presenter=empty offline=no codepage=cp850 speed=instant "
         "status-transcript=no buffer=256"},
    };
    for (const auto& c : cases) {
        // A fresh object per case keeps assignments from piling up, so every expected text differs
        // from the defaults in one setting.
        Settings s;
        std::string error;
        EXPECT_TRUE(s.apply(c.assignment, &error)) << c.assignment << ": " << error;
        EXPECT_EQ(s.describe(), c.described) << c.assignment;
    }
}

// The message depends on how far parsing got: no "=", an unknown key, or a value the key does not
// take. A value that starts like a counted form gets a narrower hint, so "paper=out-after:9" lists
// just the two out-after forms while "paper=wet" lists all choices. Numbers are checked for range
// and for stray characters: 63 is one below the smallest buffer, and "4k" is refused whole instead
// of being read as 4.
TEST(Settings, RefusesBadTextsAndKeepsTheSettings) {
    const struct {
        const char* assignment;
        const char* error;
    } cases[] = {
        {"paper", "expected key=value, got \"paper\""},
        {"colour=red", "unknown setting \"colour\""},
        {"paper=wet",
         "unknown value \"wet\" for paper (ok, near-end, out, out-after:bytes:N, out-after:rows:N)"},
        {"paper=out-after:9",
         "unknown value \"out-after:9\" for paper (out-after:bytes:N or out-after:rows:N)"},
        {"paper=out-after:rows:",
         "unknown value \"out-after:rows:\" for paper (out-after:bytes:N or out-after:rows:N)"},
        {"drawer=ajar", "unknown value \"ajar\" for drawer (open, closed)"},
        {"document=after:", "unknown value \"after:\" for document (after:N needs a number)"},
        {"document=after:x1", "unknown value \"after:x1\" for document (after:N needs a number)"},
        {"offline=maybe", "unknown value \"maybe\" for offline (yes, no)"},
        {"speed=bytes:0", "unknown value \"bytes:0\" for speed (instant, bytes:N, lines:N with N > 0)"},
        {"speed=fast", "unknown value \"fast\" for speed (instant, bytes:N, lines:N with N > 0)"},
        {"codepage=utf8", "unknown value \"utf8\" for codepage (cp850, cp437, latin1)"},
        {"buffer=63", "unknown value \"63\" for buffer (a byte count, at least 64)"},
        {"buffer=4k", "unknown value \"4k\" for buffer (a byte count, at least 64)"},
    };
    for (const auto& c : cases) {
        Settings s;
        // Moves one setting off its default of closed, so that a failed apply() which reset the
        // object to defaults would be noticed too.
        s.drawer = DrawerState::open;
        const std::string before = s.describe();
        std::string error;
        EXPECT_FALSE(s.apply(c.assignment, &error)) << c.assignment;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(s.describe(), before) << c.assignment;
    }
}

}  // namespace
}  // namespace quenda::vprinter
