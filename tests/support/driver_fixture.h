// Test fixture for the unit tests: the library's objects over the recording
// fakes, with every process-wide setting back at its load-time value.
#ifndef QUENDA_TESTS_DRIVER_FIXTURE_H
#define QUENDA_TESTS_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_strings.h"
#include "fake_clock.h"
#include "fake_ieee1284.h"
#include "fake_v24.h"
#include "quenda.h"

namespace quenda_test {

// Every global of the library back to its initial value, fakes fresh, and
// the default disposition of SIGINT and SIGTERM.
void reset_library();

// Whether SIGINT and SIGTERM have their default disposition; whether both
// have the same handler of the library's clean-up. Neither changes anything.
bool default_dispositions();
bool cleanup_installed();

// The writes, in hexadecimal, that set letter type 1 with every style off:
// the formatting prefix of plain text, and the reset that ends a job.
inline const std::vector<std::string> kPlainStyleWrites = {"1B 57 00", "12",       "1B 35",
                                                           "1B 2D 00", "1B 57 00", "1B 46"};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { reset_library(); }
    void TearDown() override { reset_library(); }

    // Opens "/dev/ttyS0" on the fake serial layer and forgets what the open
    // did, so that written() holds only what follows.
    void open_serial();
    // Opens "/dev/parport0" on the fake libieee1284, likewise.
    void open_parallel();

    // The pieces written to whichever fake link is in use, one per write.
    const std::vector<std::string>& written() const;
    // Makes the k-th write (1-based, counted from now) fail on that link.
    void fail_write(int k);
    // All written bytes, concatenated.
    std::string wire() const;

    bool parallel_ = false;
};

}  // namespace quenda_test

#endif
