// When the serial link waits for the line to drain.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using Calls = std::vector<std::string>;

struct CompletionCase {
    const char* name;
    std::function<int()> operation;
    int reply;  // the printer's answer to each status request; -1: none scripted
    int result;
    Calls calls;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

Calls writes_then_drain(int writes) {
    Calls calls(static_cast<std::size_t>(writes), "v24Write");
    calls.push_back("v24Drain");
    return calls;
}

class WriteCompletionTest : public DriverTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(WriteCompletionTest, DrainsOnceAfterTheLastPiece) {
    open_serial();
    fake::v24().calls.clear();
    if (GetParam().reply >= 0) fake::v24().replies = {GetParam().reply, GetParam().reply};
    EXPECT_EQ(GetParam().result, GetParam().operation());
    EXPECT_EQ(GetParam().calls, fake::v24().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WriteCompletionTest,
    ::testing::Values(CompletionCase{"FormatTX", [] { return FormatTX(c_text("Hi\n"), 1, 0, 0, 1, 1); }, -1,
                                     1, writes_then_drain(13)},
                      CompletionCase{"Code128", [] { return Print_CODE128_Barcode(c_text("Quenda-128")); },
                                     -1, 1, writes_then_drain(3)},
                      CompletionCase{"CutPaper", [] { return CutPaper(0); }, -1, 1, writes_then_drain(1)},
                      // The reply shows the request arrived; the end of the call drains.
                      CompletionCase{"ReadStatus",
                                     [] { return static_cast<int>(Read_Status()); },
                                     0x00,
                                     0,
                                     {"v24FlushRxQueue", "v24Write", "v24Read", "v24Drain"}},
                      // The mode command is on the line before the request goes out.
                      CompletionCase{"ReadDrawerStatus",
                                     [] { return ReadDrawerStatus(); },
                                     0x04,
                                     2,
                                     {"v24Write", "v24Drain", "v24FlushRxQueue", "v24Write", "v24Read",
                                      "v24Write", "v24Drain"}},
                      CompletionCase{"CheckPaperInPresenter",
                                     [] { return CheckPaperInPresenter(); },
                                     0x00,
                                     3,
                                     {"v24Write", "v24Drain", "v24FlushRxQueue", "v24Write", "v24Read",
                                      "v24FlushRxQueue", "v24Write", "v24Read", "v24Write", "v24Drain"}},
                      // The poll's last command goes out with the authentication's text.
                      CompletionCase{
                          "AuthenticateDocSeesTheDocument",
                          [] { return AuthenticateDoc(c_text("OK"), 40); },
                          0x04,
                          1,
                          {"v24Write", "v24Drain", "v24FlushRxQueue", "v24Write", "v24Read", "v24Write",
                           "v24Write", "v24Write", "v24Write", "v24Write", "v24Drain"}},
                      // Each poll's last command is drained by the next poll, the
                      // last one at the end of the call.
                      CompletionCase{"AuthenticateDocWithoutADocument",
                                     [] { return AuthenticateDoc(c_text("OK"), 40); },
                                     0x00,
                                     0,
                                     {"v24Write", "v24Drain", "v24FlushRxQueue", "v24Write", "v24Read",
                                      "v24Write", "v24Write", "v24Drain", "v24FlushRxQueue", "v24Write",
                                      "v24Read", "v24Write", "v24Drain"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line that cannot be drained fails the operation, as a refused write does.
TEST_F(DriverTest, AFailedDrainFailsTheOperation) {
    open_serial();
    fake::v24().drain_result = -1;
    EXPECT_EQ(0, FormatTX(c_text("Hi\n"), 1, 0, 0, 0, 0));
    EXPECT_EQ(0, CutPaper(0));
    EXPECT_EQ(0, ReadDrawerStatus());
    fake::v24().replies = {0x00};
    EXPECT_EQ(-2, static_cast<int>(Read_Status()));
}

// The parallel link's writes are complete when they return: nothing to wait
// for, and nothing reaches the serial layer.
TEST_F(DriverTest, TheParallelLinkHasNoDrain) {
    open_parallel();
    fake::v24().calls.clear();
    EXPECT_EQ(1, FormatTX(c_text("Hi\n"), 1, 0, 0, 0, 0));
    EXPECT_EQ(Calls{}, fake::v24().calls);
}

}  // namespace
