// Each write of the text, query and paper operations refused in turn (barcodes sweep theirs in place).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using quenda_test::hex;
using quenda_test::join;
using Pieces = std::vector<std::string>;

struct SweepCase {
    const char* name;
    int (*operation)();
    int success;    // the result when every write is accepted
    Pieces pieces;  // everything it writes then, in order
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// On the parallel link, where status readings write nothing, so that every
// write is one of the operation's own pieces. The fake's idle status lines
// (NACK, SELECT, NFAULT: code 144) report a document, an open drawer and no
// paper in the presenter. Waiting for the end of printing is on.
class WriteFailureSweep : public DriverTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    void prepare() {
        quenda_test::reset_library();
        open_parallel();
        Tarv_WaitForPrinter = 1;
    }
};

TEST_P(WriteFailureSweep, StopsAtTheRefusedWrite) {
    const SweepCase& c = GetParam();
    for (std::size_t k = 1; k <= c.pieces.size(); ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " refused");
        prepare();
        fail_write(static_cast<int>(k));
        EXPECT_EQ(0, c.operation());
        EXPECT_EQ(Pieces(c.pieces.begin(), c.pieces.begin() + static_cast<std::ptrdiff_t>(k)),
                  hex(written()));
    }
    prepare();
    EXPECT_EQ(c.success, c.operation());
    EXPECT_EQ(c.pieces, hex(written()));
}

const Pieces& kReset = quenda_test::kPlainStyleWrites;

INSTANTIATE_TEST_SUITE_P(
    AllOperations, WriteFailureSweep,
    ::testing::Values(
        SweepCase{"FormatTX", [] { return FormatTX(c_text("Hi\n"), 0, 1, 1, 1, 1); }, 1,
                  join({{"1B 57 00", "1B 0F 00", "1B 34", "1B 2D 01", "1B 57 01", "1B 45", "48 69 0A", "03"},
                        kReset})},
        SweepCase{"FormataTXEmptyText", [] { return FormataTX(c_text(""), 1, 0, 0, 0, 0); }, 1,
                  join({kReset, {"", "03"}, kReset})},
        SweepCase{"TarvosaTX", [] { return TarvosaTX(c_text("AB")); }, 1, {"41 42", "03"}},
        SweepCase{"CommandTX", [] { return CommandTX(c_text("A\0B"), 3); }, 1, {"41 00 42", "03"}},
        SweepCase{"ComandoTXEmpty", [] { return ComandoTX(c_text(""), 0); }, 1, {"", "03"}},
        SweepCase{"GraphicChar", [] { return GraphicChar(c_text("AB"), 2); }, 1, {"41 42", "03"}},
        SweepCase{"CheckDocInserted", &CheckDocInserted, 1, {"1B 7E 31", "1B 7E 30"}},
        // One poll only: a poll refused at a write counts as no document.
        SweepCase{"AuthenticateDoc",
                  [] { return AuthenticateDoc(c_text("AB"), 20); },
                  1,
                  {"1B 7E 31", "1B 7E 30", "1B 7E 31 00", "41 42", "0D", "1B 7E 30"}},
        SweepCase{"ReadDrawerStatus", &ReadDrawerStatus, 1, {"1B 62 01", "1B 62 00"}},
        SweepCase{"CheckPaperInPresenter", &CheckPaperInPresenter, 1, {"1B 4C", "1B 4D"}},
        SweepCase{"CutPaperPartial", [] { return CutPaper(0); }, 1, {"1B 6D"}},
        SweepCase{"CutPaperFull", [] { return AcionaGuilhotina(1); }, 1, {"1B 77"}},
        SweepCase{"ConfigSlipSize", [] { return ConfigSlipSize(150); }, 1, {"1B 43", "96"}},
        SweepCase{"EnableLongSlip", [] { return EnableLongSlip(1); }, 1, {"1B 2E 01"}},
        SweepCase{"EnableRetractableFcn", [] { return EnableRetractableFcn(0); }, 1, {"1B 70 00"}},
        SweepCase{"ConfigureRetractableFcn", [] { return ConfigureRetractableFcn(60); }, 1, {"1B 73", "3C"}}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

}  // namespace
