// The paper handling operations, as they reach the link.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using quenda_test::DriverTest;
using quenda_test::hex;
using Pieces = std::vector<std::string>;

// Pairs two functions of one signature that must behave alike. The test calls core and then twin
// with the same argument and holds both to the same expectations, so a difference between the two
// names fails the case.
struct Operation {
    const char* name;
    int (*core)(int);
    int (*twin)(int);
};

// These live at namespace scope because each PaperCase keeps only a pointer to its Operation,
// which has to stay valid until the registered cases have run.
const Operation kCut{"Cut", &AcionaGuilhotina, &CutPaper};
const Operation kSlipSize{"SlipSize", &ConfiguraTamanhoExtrato, &ConfigSlipSize};
const Operation kLongSlip{"LongSlip", &HabilitaExtratoLongo, &EnableLongSlip};
const Operation kPresenter{"Presenter", &HabilitaPresenterRetratil, &EnableRetractableFcn};
const Operation kPresenterTimeout{"PresenterTimeout", &ProgramaPresenterRetratil, &ConfigureRetractableFcn};

// Both values are written straight into Tarv_PrinterModel. The slip size and long slip operations
// answer kDotMatrix with -2, while the cut and both presenter operations accept either model.
constexpr int kThermal = 0;
constexpr int kDotMatrix = 1;

// One call and its outcome. With open false no port is opened and the result is 0; otherwise it is
// 1 for a command sent or -2 for a refusal. The pieces are compared one by one, not as a joined
// stream: a slip size of 150 must arrive as "1B 43" and then "96", since 150 is 0x96.
struct PaperCase {
    const char* name;
    const Operation* operation;
    bool open;
    int model;
    int argument;
    int result;
    Pieces pieces;
};

// GoogleTest finds this overload through the namespace of PaperCase, so a failing case is reported
// by its name instead of as a dump of the struct's bytes.
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class PaperTest : public DriverTest, public ::testing::WithParamInterface<PaperCase> {};

// Runs every case four times, over two links and two names. For a closed case the link makes no
// difference, as neither port is opened.
TEST_P(PaperTest, SendsItsCommandUnderBothNamesOnBothLinks) {
    const PaperCase& c = GetParam();
    for (bool parallel : {false, true}) {
        for (int (*operation)(int) : {c.operation->core, c.operation->twin}) {
            // The pieces are compared exactly, so each pass has to start without the bytes and the
            // open port of the pass before.
            quenda_test::reset_library();
            if (c.open) {
                if (parallel) {
                    open_parallel();
                } else {
                    open_serial();
                }
            }
            // Set after the reset and the open, right before the call, so the operation sees the
            // model of the case whatever those steps left there.
            Tarv_PrinterModel = c.model;
            EXPECT_EQ(c.result, operation(c.argument));
            EXPECT_EQ(c.pieces, hex(written()));
            EXPECT_EQ(c.model, Tarv_PrinterModel);
            // Looks at both recorders directly, so a byte sent to the wrong link, or with no port
            // open, fails the case too.
            if (c.result != 1) {
                EXPECT_TRUE(fake::v24().written.empty());
                EXPECT_TRUE(fake::ieee1284().written.empty());
            }
        }
    }
}

// The cases pin each range at its edges: slip size 1 to 150, timeout 0 to 60, switches 0 or 1. A
// slip size of 256 + 10 would become a valid 10 if it were cut to a byte before the check. The
// closed cases with a bad argument or model expect 0, so the port is checked first. The names
// become test names and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaperTest,
    ::testing::Values(
        PaperCase{"CutPartial", &kCut, true, kThermal, 0, 1, {"1B 6D"}},
        PaperCase{"CutFull", &kCut, true, kThermal, 1, 1, {"1B 77"}},
        PaperCase{"CutPartialDotMatrix", &kCut, true, kDotMatrix, 0, 1, {"1B 6D"}},
        PaperCase{"CutFullDotMatrix", &kCut, true, kDotMatrix, 1, 1, {"1B 77"}},
        PaperCase{"CutTwoRefused", &kCut, true, kThermal, 2, -2, {}},
        PaperCase{"CutMinusOneRefused", &kCut, true, kThermal, -1, -2, {}},
        PaperCase{"CutClosed", &kCut, false, kThermal, 5, 0, {}},

        PaperCase{"SlipSizeOne", &kSlipSize, true, kThermal, 1, 1, {"1B 43", "01"}},
        PaperCase{"SlipSize150", &kSlipSize, true, kThermal, 150, 1, {"1B 43", "96"}},
        PaperCase{"SlipSizeZeroRefused", &kSlipSize, true, kThermal, 0, -2, {}},
        PaperCase{"SlipSize151Refused", &kSlipSize, true, kThermal, 151, -2, {}},
        PaperCase{"SlipSize256Refused", &kSlipSize, true, kThermal, 256 + 10, -2, {}},
        PaperCase{"SlipSizeDotMatrixRefused", &kSlipSize, true, kDotMatrix, 10, -2, {}},
        PaperCase{"SlipSizeModelBeforeArgument", &kSlipSize, true, kDotMatrix, 0, -2, {}},
        PaperCase{"SlipSizeClosedBeforeArgument", &kSlipSize, false, kThermal, 500, 0, {}},
        PaperCase{"SlipSizeClosedBeforeModel", &kSlipSize, false, kDotMatrix, 10, 0, {}},

        PaperCase{"LongSlipOn", &kLongSlip, true, kThermal, 1, 1, {"1B 2E 01"}},
        PaperCase{"LongSlipOff", &kLongSlip, true, kThermal, 0, 1, {"1B 2E 00"}},
        PaperCase{"LongSlipTwoRefused", &kLongSlip, true, kThermal, 2, -2, {}},
        PaperCase{"LongSlipMinusOneRefused", &kLongSlip, true, kThermal, -1, -2, {}},
        PaperCase{"LongSlipDotMatrixRefused", &kLongSlip, true, kDotMatrix, 1, -2, {}},
        PaperCase{"LongSlipModelBeforeArgument", &kLongSlip, true, kDotMatrix, 5, -2, {}},
        PaperCase{"LongSlipClosed", &kLongSlip, false, kDotMatrix, 5, 0, {}},

        PaperCase{"PresenterOn", &kPresenter, true, kThermal, 1, 1, {"1B 70 01"}},
        PaperCase{"PresenterOff", &kPresenter, true, kThermal, 0, 1, {"1B 70 00"}},
        PaperCase{"PresenterOnDotMatrix", &kPresenter, true, kDotMatrix, 1, 1, {"1B 70 01"}},
        PaperCase{"PresenterTwoRefused", &kPresenter, true, kThermal, 2, -2, {}},
        PaperCase{"PresenterMinusOneRefused", &kPresenter, true, kDotMatrix, -1, -2, {}},
        PaperCase{"PresenterClosed", &kPresenter, false, kThermal, 1, 0, {}},

        PaperCase{"PresenterTimeoutZero", &kPresenterTimeout, true, kThermal, 0, 1, {"1B 73", "00"}},
        PaperCase{"PresenterTimeout60", &kPresenterTimeout, true, kThermal, 60, 1, {"1B 73", "3C"}},
        PaperCase{
            "PresenterTimeout60DotMatrix", &kPresenterTimeout, true, kDotMatrix, 60, 1, {"1B 73", "3C"}},
        PaperCase{"PresenterTimeout61Refused", &kPresenterTimeout, true, kThermal, 61, -2, {}},
        PaperCase{"PresenterTimeoutMinusOneRefused", &kPresenterTimeout, true, kThermal, -1, -2, {}},
        PaperCase{"PresenterTimeoutClosed", &kPresenterTimeout, false, kThermal, 61, 0, {}}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

}  // namespace
