// Each write of every operation refused in turn, on both links: one table,
// checked against the names the library exports, so that no operation that
// writes can be left out.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "c_text.h"
#include "driver_fixture.h"

namespace {

using quenda_test::c_text;
using quenda_test::DriverTest;
using quenda_test::hex;
using Pieces = std::vector<std::string>;

struct SweepCase {
    const char* label;
    const char* name;  // the English name, or the only one
    const char* core;  // the other name of the same operation
    int (*english)();
    int (*twin)();
    int success = 1;  // every write accepted, the printer all well
    int refused = 0;  // a write refused
};

// Both names of an operation, called with the same arguments.
// clang-format off
#define BOTH_NAMES(english, core, arguments)                     \
    #english, #english, #core,                                   \
    [] { return static_cast<int>(english arguments); },          \
    [] { return static_cast<int>(core arguments); }
// clang-format on

// Read_Status as 1 when it reads all well on either link.
int all_well(unsigned int status) {
    const int code = static_cast<int>(status);
    return code == 24 || code == 144 ? 1 : code;
}

const SweepCase kSweepCases[] = {
    {BOTH_NAMES(FormatTX, FormataTX, (c_text("Hi\n"), 0, 1, 1, 1, 1))},
    {"FormatTXEmptyText", "FormatTX", "FormataTX", [] { return FormatTX(c_text(""), 1, 0, 0, 0, 0); },
     [] { return FormataTX(c_text(""), 1, 0, 0, 0, 0); }},
    {BOTH_NAMES(TarvosaTX, TarvosaTX, (c_text("AB")))},
    {BOTH_NAMES(CommandTX, ComandoTX, (c_text("A\0B"), 3))},
    {"CommandTXEmpty", "CommandTX", "ComandoTX", [] { return CommandTX(c_text(""), 0); },
     [] { return ComandoTX(c_text(""), 0); }},
    {BOTH_NAMES(GraphicChar, CaracterGrafico, (c_text("AB"), 2))},
    {"Read_Status", "Read_Status", "Le_Status", [] { return all_well(Read_Status()); },
     [] { return all_well(Le_Status()); }, 1, -2},
    {BOTH_NAMES(CheckDocInserted, DocumentInserted, ())},
    // One poll: a poll refused at a write counts as no document.
    {BOTH_NAMES(AuthenticateDoc, AutenticaDoc, (c_text("AB"), 20))},
    {BOTH_NAMES(ReadDrawerStatus, Le_Status_Gaveta, ())},
    {BOTH_NAMES(CheckPaperInPresenter, VerificaPapelPresenter, ())},
    {BOTH_NAMES(CutPaper, AcionaGuilhotina, (1))},
    {BOTH_NAMES(ConfigSlipSize, ConfiguraTamanhoExtrato, (150))},
    {BOTH_NAMES(EnableLongSlip, HabilitaExtratoLongo, (1))},
    {BOTH_NAMES(EnableRetractableFcn, HabilitaPresenterRetratil, (0))},
    {BOTH_NAMES(ConfigureRetractableFcn, ProgramaPresenterRetratil, (60))},
    {BOTH_NAMES(ConfigureBarcode, ConfiguraCodigoBarras, (162, 2, 2, 0, 300))},
    {BOTH_NAMES(Print_UPCA_Barcode, ImprimeCodigoBarrasUPCA, (c_text("03600029145")))},
    {BOTH_NAMES(Print_UPCE_Barcode, ImprimeCodigoBarrasUPCE, (c_text("123456")))},
    {BOTH_NAMES(Print_EAN13_Barcode, ImprimeCodigoBarrasEAN13, (c_text("123456789012")))},
    {BOTH_NAMES(Print_EAN8_Barcode, ImprimeCodigoBarrasEAN8, (c_text("1234567")))},
    {BOTH_NAMES(Print_CODE39_Barcode, ImprimeCodigoBarrasCODE39, (c_text("AB-1")))},
    {BOTH_NAMES(Print_ITF_Barcode, ImprimeCodigoBarrasITF, (c_text("1234")))},
    {BOTH_NAMES(Print_CODABAR_Barcode, ImprimeCodigoBarrasCODABAR, (c_text("A12")))},
    {BOTH_NAMES(Print_CODE93_Barcode, ImprimeCodigoBarrasCODE93, (c_text("Ab")))},
    {BOTH_NAMES(Print_CODE128_Barcode, ImprimeCodigoBarrasCODE128, (c_text("ABC")))},
    {BOTH_NAMES(Print_ISBN_Barcode, ImprimeCodigoBarrasISBN, (c_text("123")))},
    {BOTH_NAMES(Print_MSI_Barcode, ImprimeCodigoBarrasMSI, (c_text("123")))},
    {BOTH_NAMES(Print_PLESSEY_Barcode, ImprimeCodigoBarrasPLESSEY, (c_text("12")))},
    {BOTH_NAMES(Print_PDF417_Barcode, ImprimeCodigoBarrasPDF417, (2, 3, 2, 0, c_text("ABC")))},
};

// The exported operations that send nothing: the open, the close, the
// settings, the wait and the reserved entry points. The Tarv_ names are the
// port link itself.
const std::set<std::string> kWriteNothing = {
    "IniciaPorta",        "InitializePort",
    "FechaPorta",         "ClosePort",
    "ConfigPrinterModel", "ConfiguraModeloImpressora",
    "EnableWaitPrinting", "HabilitaEsperaImpressao",
    "SetSerialBaudRate",  "ConfiguraTaxaSerial",
    "WaitPrinting",       "EsperaImpressao",
    "PrintBitmap",        "ImprimeBitmap",
    "PrintBmpSpecial",    "ImprimeBmpEspecial",
    "SetPaperWidth",      "AjustaLarguraPapel",
    "SelectPrintQuality", "SelecionaQualidadeImpressao",
    "SelectDithering",
};

using Param = std::tuple<SweepCase, bool>;  // the case, on the parallel link

class WriteFailureSweep : public DriverTest, public ::testing::WithParamInterface<Param> {
protected:
    // Waiting for the end of printing on, so that the end-of-job marker is
    // swept too. Serial replies and the parallel lines both read "all
    // well": a document, an open drawer, no paper in the presenter.
    void prepare(bool parallel) {
        quenda_test::reset_library();
        parallel ? open_parallel() : open_serial();
        Tarv_WaitForPrinter = 1;
        fake::v24().replies.assign(8, 0x01);
    }
};

TEST_P(WriteFailureSweep, StopsAtTheRefusedWrite) {
    const auto& [c, parallel] = GetParam();
    for (int (*operation)() : {c.english, c.twin}) {
        prepare(parallel);
        EXPECT_EQ(c.success, operation());
        const Pieces all = hex(written());
        for (std::size_t k = 1; k <= all.size(); ++k) {
            SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(all.size()) + " refused");
            prepare(parallel);
            fail_write(static_cast<int>(k));
            EXPECT_EQ(c.refused, operation());
            EXPECT_EQ(Pieces(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k)), hex(written()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, WriteFailureSweep,
                         ::testing::Combine(::testing::ValuesIn(kSweepCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "Parallel" : "Serial");
                         });

// Every exported operation is swept or known to write nothing, and every
// name of the table is exported.
TEST(WriteFailureSweepTable, CoversEveryExportedOperation) {
    std::ifstream list(QUENDA_EXPORTED_SYMBOLS);
    ASSERT_TRUE(list.is_open()) << QUENDA_EXPORTED_SYMBOLS;
    std::set<std::string> exported;
    for (std::string name; std::getline(list, name);) {
        if (!name.empty() && name[0] != '#' && name.rfind("Tarv_", 0) != 0) exported.insert(name);
    }
    ASSERT_FALSE(exported.empty());
    std::set<std::string> swept;
    for (const SweepCase& c : kSweepCases) {
        swept.insert(c.name);
        swept.insert(c.core);
    }
    for (const std::string& name : exported) {
        EXPECT_TRUE(swept.count(name) + kWriteNothing.count(name) == 1)
            << name << ": swept " << swept.count(name) << ", known to write nothing "
            << kWriteNothing.count(name);
    }
    for (const std::string& name : swept) {
        EXPECT_EQ(1u, exported.count(name)) << name << " is not exported";
    }
}

}  // namespace
