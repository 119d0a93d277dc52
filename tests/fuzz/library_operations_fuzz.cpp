// Fuzz target: the library's objects over the recording fakes of both links.
// The input opens a port (or not), then picks operations by either of their
// names with their numbers and text, a refused write and the printer's reply
// bytes or status lines for each. After every operation:
//   - its result is one its documentation allows;
//   - with no port open it answers "no port" and writes nothing;
//   - an argument refused (-2) writes nothing;
//   - a refused write is the operation's last (but for the ways a query goes
//     on after a failed status request, and the document polls go on), and
//     is never reported as done;
//   - a barcode's length byte, or PDF417's length in its block, equals the
//     bytes that follow, and the text that goes out is the caller's text;
//   - an unterminated text is read no further than the operation promises
//     (the buffer ends there; AddressSanitizer reports a read past it).
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "fuzz_check.h"
#include "quenda.h"

namespace {

// Reads the input from the front; past its end every byte reads as zero.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Mostly small numbers around the interesting ranges; now and then any
    // 32-bit value.
    int number() {
        const uint8_t b = byte();
        if ((b & 0x80) == 0) return static_cast<int>(b) - 16;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
        int result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }
    std::vector<char> bytes(size_t count) {
        std::vector<char> out;
        while (count-- > 0 && !done()) out.push_back(static_cast<char>(byte()));
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The twelve linear symbologies as their callers are told: the byte after
// GS k, whether a length byte or a closing 00 delimits the text, and the
// longest text (fixed, or for bar widths 0, 1 and 2).
struct LinearRule {
    uint8_t number;
    bool counted;
    int longest[3];
};

constexpr LinearRule kUpcA{0x00, false, {11, 11, 11}};
constexpr LinearRule kUpcE{0x01, false, {6, 6, 6}};
constexpr LinearRule kEan13{0x02, false, {12, 12, 12}};
constexpr LinearRule kEan8{0x03, false, {7, 7, 7}};
constexpr LinearRule kCode39{0x04, false, {15, 9, 6}};
constexpr LinearRule kItf{0x05, false, {30, 20, 14}};
constexpr LinearRule kCodabar{0x06, false, {20, 12, 8}};
constexpr LinearRule kCode93{0x48, true, {15, 9, 6}};
constexpr LinearRule kCode128{0x49, true, {42, 28, 16}};
constexpr LinearRule kIsbn{0x15, false, {19, 19, 19}};
constexpr LinearRule kMsi{0x16, false, {16, 10, 7}};
constexpr LinearRule kPlessey{0x17, false, {13, 7, 4}};

constexpr size_t kLongestPdf417Text = 0xFFFF;

// What an operation's results mean, and so which invariants apply.
enum class Kind {
    kOpen,
    kClose,
    kSetting,
    kSerialRate,
    kReserved,
    kFormattedText,
    kPlainText,
    kBlock,
    kGraphicBlock,
    kStatus,
    kDocumentQuery,
    kDrawerQuery,
    kPresenterQuery,
    kAuthentication,
    kWait,
    kPaper,
    kBarcodeLayout,
    kLinearBarcode,
    kPdf417,
};

// One call's arguments, drawn from the input.
struct Call {
    int numbers[5] = {};
    std::vector<char> text;  // exactly the buffer handed over
    bool terminated = true;
};

struct Operation {
    const char* name;
    Kind kind;
    long long (*run)(Call&);
    const LinearRule* linear = nullptr;
};

short as_short(int value) { return static_cast<short>(value); }

// The block operations take a count no larger than the buffer (a larger one
// is the caller's error), except where the count itself must be refused.
short block_count(const Call& c) {
    const short n = as_short(c.numbers[0]);
    if (n < 0) return n;
    return as_short(n % (static_cast<int>(c.text.size()) + 1));
}
int graphic_count(const Call& c) {
    const int n = c.numbers[0];
    if (n < 0 || n > 32767) return n;
    return n % (static_cast<int>(c.text.size()) + 1);
}
// At most ten document polls.
int poll_time(const Call& c) { return c.numbers[0] > 200 ? c.numbers[0] % 201 : c.numbers[0]; }

#define QUENDA_OP(name, kind, call)                                                    \
    {                                                                                  \
#name, Kind::kind, []([[maybe_unused]] Call & c) -> long long { return call; } \
    }
#define QUENDA_LINEAR_OP(name, rule)                                                                  \
    {                                                                                                 \
#name, Kind::kLinearBarcode, [](Call & c) -> long long { return name(c.text.data()); }, &rule \
    }

const Operation kOperations[] = {
    QUENDA_OP(IniciaPorta, kOpen, IniciaPorta(c.text.data())),
    QUENDA_OP(InitializePort, kOpen, InitializePort(c.text.data())),
    QUENDA_OP(FechaPorta, kClose, FechaPorta()),
    QUENDA_OP(ClosePort, kClose, ClosePort()),
    QUENDA_OP(ConfiguraModeloImpressora, kSetting, ConfiguraModeloImpressora(c.numbers[0])),
    QUENDA_OP(ConfigPrinterModel, kSetting, ConfigPrinterModel(c.numbers[0])),
    QUENDA_OP(HabilitaEsperaImpressao, kSetting, HabilitaEsperaImpressao(c.numbers[0])),
    QUENDA_OP(EnableWaitPrinting, kSetting, EnableWaitPrinting(c.numbers[0])),
    QUENDA_OP(ConfiguraTaxaSerial, kSerialRate,
              (ConfiguraTaxaSerial(static_cast<unsigned int>(c.numbers[0])), 0)),
    QUENDA_OP(SetSerialBaudRate, kSerialRate,
              (SetSerialBaudRate(static_cast<unsigned int>(c.numbers[0])), 0)),
    QUENDA_OP(ImprimeBitmap, kReserved, ImprimeBitmap(c.text.data(), c.numbers[0])),
    QUENDA_OP(PrintBitmap, kReserved, PrintBitmap(c.text.data(), c.numbers[0])),
    QUENDA_OP(ImprimeBmpEspecial, kReserved,
              ImprimeBmpEspecial(c.text.data(), c.numbers[0], c.numbers[1], c.numbers[2])),
    QUENDA_OP(PrintBmpSpecial, kReserved,
              PrintBmpSpecial(c.text.data(), c.numbers[0], c.numbers[1], c.numbers[2])),
    QUENDA_OP(AjustaLarguraPapel, kReserved, AjustaLarguraPapel(c.numbers[0])),
    QUENDA_OP(SetPaperWidth, kReserved, SetPaperWidth(c.numbers[0])),
    QUENDA_OP(SelecionaQualidadeImpressao, kReserved, SelecionaQualidadeImpressao(c.numbers[0])),
    QUENDA_OP(SelectPrintQuality, kReserved, SelectPrintQuality(c.numbers[0])),
    QUENDA_OP(SelectDithering, kReserved, SelectDithering(c.numbers[0])),
    QUENDA_OP(FormataTX, kFormattedText,
              FormataTX(c.text.data(), as_short(c.numbers[0]), as_short(c.numbers[1]), as_short(c.numbers[2]),
                        as_short(c.numbers[3]), as_short(c.numbers[4]))),
    QUENDA_OP(FormatTX, kFormattedText,
              FormatTX(c.text.data(), as_short(c.numbers[0]), as_short(c.numbers[1]), as_short(c.numbers[2]),
                       as_short(c.numbers[3]), as_short(c.numbers[4]))),
    QUENDA_OP(TarvosaTX, kPlainText, TarvosaTX(c.text.data())),
    QUENDA_OP(ComandoTX, kBlock, ComandoTX(c.text.data(), block_count(c))),
    QUENDA_OP(CommandTX, kBlock, CommandTX(c.text.data(), block_count(c))),
    QUENDA_OP(CaracterGrafico, kGraphicBlock, CaracterGrafico(c.text.data(), graphic_count(c))),
    QUENDA_OP(GraphicChar, kGraphicBlock, GraphicChar(c.text.data(), graphic_count(c))),
    QUENDA_OP(Le_Status, kStatus, Le_Status()),
    QUENDA_OP(Read_Status, kStatus, Read_Status()),
    QUENDA_OP(DocumentInserted, kDocumentQuery, DocumentInserted()),
    QUENDA_OP(CheckDocInserted, kDocumentQuery, CheckDocInserted()),
    QUENDA_OP(AutenticaDoc, kAuthentication, AutenticaDoc(c.text.data(), poll_time(c))),
    QUENDA_OP(AuthenticateDoc, kAuthentication, AuthenticateDoc(c.text.data(), poll_time(c))),
    QUENDA_OP(Le_Status_Gaveta, kDrawerQuery, Le_Status_Gaveta()),
    QUENDA_OP(ReadDrawerStatus, kDrawerQuery, ReadDrawerStatus()),
    QUENDA_OP(VerificaPapelPresenter, kPresenterQuery, VerificaPapelPresenter()),
    QUENDA_OP(CheckPaperInPresenter, kPresenterQuery, CheckPaperInPresenter()),
    QUENDA_OP(EsperaImpressao, kWait, (EsperaImpressao(), 0)),
    QUENDA_OP(WaitPrinting, kWait, (WaitPrinting(), 0)),
    QUENDA_OP(AcionaGuilhotina, kPaper, AcionaGuilhotina(c.numbers[0])),
    QUENDA_OP(CutPaper, kPaper, CutPaper(c.numbers[0])),
    QUENDA_OP(ConfiguraTamanhoExtrato, kPaper, ConfiguraTamanhoExtrato(c.numbers[0])),
    QUENDA_OP(ConfigSlipSize, kPaper, ConfigSlipSize(c.numbers[0])),
    QUENDA_OP(HabilitaExtratoLongo, kPaper, HabilitaExtratoLongo(c.numbers[0])),
    QUENDA_OP(EnableLongSlip, kPaper, EnableLongSlip(c.numbers[0])),
    QUENDA_OP(HabilitaPresenterRetratil, kPaper, HabilitaPresenterRetratil(c.numbers[0])),
    QUENDA_OP(EnableRetractableFcn, kPaper, EnableRetractableFcn(c.numbers[0])),
    QUENDA_OP(ProgramaPresenterRetratil, kPaper, ProgramaPresenterRetratil(c.numbers[0])),
    QUENDA_OP(ConfigureRetractableFcn, kPaper, ConfigureRetractableFcn(c.numbers[0])),
    QUENDA_OP(ConfiguraCodigoBarras, kBarcodeLayout,
              ConfiguraCodigoBarras(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3], c.numbers[4])),
    QUENDA_OP(ConfigureBarcode, kBarcodeLayout,
              ConfigureBarcode(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3], c.numbers[4])),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasUPCA, kUpcA),
    QUENDA_LINEAR_OP(Print_UPCA_Barcode, kUpcA),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasUPCE, kUpcE),
    QUENDA_LINEAR_OP(Print_UPCE_Barcode, kUpcE),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasEAN13, kEan13),
    QUENDA_LINEAR_OP(Print_EAN13_Barcode, kEan13),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasEAN8, kEan8),
    QUENDA_LINEAR_OP(Print_EAN8_Barcode, kEan8),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasCODE39, kCode39),
    QUENDA_LINEAR_OP(Print_CODE39_Barcode, kCode39),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasITF, kItf),
    QUENDA_LINEAR_OP(Print_ITF_Barcode, kItf),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasCODABAR, kCodabar),
    QUENDA_LINEAR_OP(Print_CODABAR_Barcode, kCodabar),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasCODE93, kCode93),
    QUENDA_LINEAR_OP(Print_CODE93_Barcode, kCode93),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasCODE128, kCode128),
    QUENDA_LINEAR_OP(Print_CODE128_Barcode, kCode128),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasISBN, kIsbn),
    QUENDA_LINEAR_OP(Print_ISBN_Barcode, kIsbn),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasMSI, kMsi),
    QUENDA_LINEAR_OP(Print_MSI_Barcode, kMsi),
    QUENDA_LINEAR_OP(ImprimeCodigoBarrasPLESSEY, kPlessey),
    QUENDA_LINEAR_OP(Print_PLESSEY_Barcode, kPlessey),
    QUENDA_OP(
        ImprimeCodigoBarrasPDF417, kPdf417,
        ImprimeCodigoBarrasPDF417(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3], c.text.data())),
    QUENDA_OP(Print_PDF417_Barcode, kPdf417,
              Print_PDF417_Barcode(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3], c.text.data())),
};
constexpr size_t kOperationCount = sizeof kOperations / sizeof kOperations[0];

#undef QUENDA_OP
#undef QUENDA_LINEAR_OP

constexpr long long kNoPortStatus = static_cast<unsigned int>(-2);

bool one_of(long long result, std::initializer_list<long long> allowed) {
    for (long long a : allowed) {
        if (a == result) return true;
    }
    return false;
}

bool result_allowed(Kind kind, long long r) {
    switch (kind) {
        case Kind::kOpen:
        case Kind::kClose:
        case Kind::kDocumentQuery: return one_of(r, {0, 1});
        case Kind::kReserved:
        case Kind::kSerialRate:
        case Kind::kWait: return r == 0;
        case Kind::kStatus: return one_of(r, {kNoPortStatus, 0, 5, 9, 24, 32, 40, 48, 79, 128, 144});
        case Kind::kDrawerQuery: return one_of(r, {0, 1, 2});
        case Kind::kPresenterQuery: return one_of(r, {0, 1, 2, 3});
        default: return one_of(r, {1, 0, -2});
    }
}

// The answer with no port open, for the kinds that have one.
bool no_port_answer(Kind kind, long long r) {
    switch (kind) {
        case Kind::kOpen:
        case Kind::kSerialRate:
        case Kind::kWait: return true;
        case Kind::kStatus: return r == kNoPortStatus;
        default: return r == 0;
    }
}

// -2 means an argument was refused (for the status read, a failed reading).
bool refuses_arguments_with_minus_two(Kind kind) {
    return kind != Kind::kStatus && kind != Kind::kOpen && kind != Kind::kClose;
}

// The most bytes an operation may read of an unterminated text, or 0 when
// its text must be terminated.
size_t read_bound(const Operation& op) {
    if (op.kind == Kind::kPdf417) return kLongestPdf417Text + 1;
    if (op.kind == Kind::kLinearBarcode && Tarv_BarWidth >= 0 && Tarv_BarWidth <= 2) {
        return static_cast<size_t>(op.linear->longest[Tarv_BarWidth]) + 1;
    }
    return 0;
}

// The caller's text up to its first zero.
std::string terminated_text(const Call& c) {
    return std::string(c.text.data(), strnlen(c.text.data(), c.text.size()));
}

const std::string kStatusRequest("\x05\x00", 2);
const std::string kDocumentModeOn("\x1B\x7E\x31", 3);
const std::string kDocumentPrintOn("\x1B\x7E\x31\x00", 4);
const std::string kQueryModesOff[] = {std::string("\x1B\x7E\x30", 3), std::string("\x1B\x62\x00", 3),
                                      std::string("\x1B\x4D", 2)};

bool is_query_mode_off(const std::string& piece) {
    for (const std::string& off : kQueryModesOff) {
        if (piece == off) return true;
    }
    return false;
}

// What may follow a refused write within the same operation. A refused last
// write fails the operation (the status read answers -2). Only two things go
// on after one: a query after its failed status request (the next reading,
// or switching its mode off), and the document authentication after a
// failed poll (the next poll).
void check_after_refusal(const Operation& op, const std::vector<std::string>& pieces, size_t refused,
                         long long result) {
    const std::string& piece = pieces[refused];
    if (refused + 1 == pieces.size()) {
        QUENDA_FUZZ_CHECK(result == (op.kind == Kind::kStatus ? kNoPortStatus : 0));
        return;
    }
    const std::string& next = pieces[refused + 1];
    if (piece == kStatusRequest) {
        QUENDA_FUZZ_CHECK(next == kStatusRequest || is_query_mode_off(next));
        return;
    }
    QUENDA_FUZZ_CHECK(op.kind == Kind::kAuthentication);
    QUENDA_FUZZ_CHECK(piece == kDocumentModeOn || piece == kQueryModesOff[0]);
    QUENDA_FUZZ_CHECK(next == kDocumentModeOn);
}

void check_barcode_pieces(const Operation& op, const Call& c, const std::vector<std::string>& pieces) {
    const std::string text = terminated_text(c);
    if (op.kind == Kind::kLinearBarcode) {
        const std::string command{'\x1D', '\x6B', static_cast<char>(op.linear->number)};
        QUENDA_FUZZ_CHECK(pieces.size() == 3 && pieces[0] == command);
        if (op.linear->counted) {
            QUENDA_FUZZ_CHECK(pieces[1].size() == 1);
            QUENDA_FUZZ_CHECK(static_cast<uint8_t>(pieces[1][0]) == pieces[2].size());
            QUENDA_FUZZ_CHECK(pieces[2] == text);
        } else {
            QUENDA_FUZZ_CHECK(pieces[1] == text && pieces[2] == std::string(1, '\0'));
        }
        if (Tarv_BarWidth >= 0 && Tarv_BarWidth <= 2) {
            QUENDA_FUZZ_CHECK(text.size() <= static_cast<size_t>(op.linear->longest[Tarv_BarWidth]));
        }
        return;
    }
    QUENDA_FUZZ_CHECK(pieces.size() == 3 && pieces[0] == std::string("\x1D\x6B\x80", 3));
    QUENDA_FUZZ_CHECK(pieces[1].size() == 6);
    const auto& block = pieces[1];
    for (int i = 0; i < 4; ++i) QUENDA_FUZZ_CHECK(static_cast<uint8_t>(block[i]) == c.numbers[i]);
    const size_t length = static_cast<uint8_t>(block[4]) | static_cast<size_t>(static_cast<uint8_t>(block[5]))
                                                               << 8;
    QUENDA_FUZZ_CHECK(length == pieces[2].size());
    QUENDA_FUZZ_CHECK(pieces[2] == text);
}

// The caller's text or block went out whole, as one write.
void check_text_went_out(const Operation& op, const Call& c, const std::vector<std::string>& pieces) {
    switch (op.kind) {
        case Kind::kPlainText: QUENDA_FUZZ_CHECK(!pieces.empty() && pieces[0] == terminated_text(c)); break;
        case Kind::kFormattedText:
            QUENDA_FUZZ_CHECK(pieces.size() >= 7 && pieces[6] == terminated_text(c));
            break;
        case Kind::kBlock:
            QUENDA_FUZZ_CHECK(!pieces.empty() &&
                              pieces[0] == std::string(c.text.data(), static_cast<size_t>(block_count(c))));
            break;
        case Kind::kGraphicBlock:
            QUENDA_FUZZ_CHECK(!pieces.empty() &&
                              pieces[0] == std::string(c.text.data(), static_cast<size_t>(graphic_count(c))));
            break;
        case Kind::kAuthentication:
            QUENDA_FUZZ_CHECK(pieces.size() >= 4);
            QUENDA_FUZZ_CHECK(pieces[pieces.size() - 4] == kDocumentPrintOn);
            QUENDA_FUZZ_CHECK(pieces[pieces.size() - 3] == terminated_text(c));
            break;
        case Kind::kLinearBarcode:
        case Kind::kPdf417: check_barcode_pieces(op, c, pieces); break;
        default: break;
    }
}

// The text for one call: its bytes from the input, and either a closing zero
// or, where the operation bounds its reading, no zero at all in a buffer as
// long as that bound.
Call draw_call(InputReader& in, const Operation& op) {
    Call c;
    for (int& n : c.numbers) n = in.number();
    const uint8_t shape = in.byte();
    c.text = in.bytes(shape & 0x3F);
    // Port names: mostly the two real kinds, now and then the input's text.
    if (op.kind == Kind::kOpen && (shape & 0x40) == 0) {
        const char* name = (shape & 0x80) != 0 ? "/dev/parport0" : "/dev/ttyS0";
        c.text.assign(name, name + std::strlen(name));
    }
    const size_t bound = read_bound(op);
    c.terminated = bound == 0 || (shape & 0xC0) != 0xC0;
    if (c.terminated) {
        c.text.push_back('\0');
        return c;
    }
    for (char& ch : c.text) {
        if (ch == '\0') ch = '1';
    }
    while (c.text.size() < bound) c.text.push_back('1');
    return c;
}

// A refused write, and the printer's answers, for the next operation.
void script_link(InputReader& in) {
    const uint8_t fail = in.byte();
    const int failing = fail < 0x60 ? 1 + fail % 24 : 0;
    fake::v24().fail_write_number = failing == 0 ? 0 : fake::v24().writes + failing;
    fake::ieee1284().fail_write_number = failing == 0 ? 0 : fake::ieee1284().writes + failing;
    const uint8_t answers = in.byte() % 4;
    for (uint8_t i = 0; i < answers; ++i) {
        const uint8_t b = in.byte();
        fake::v24().replies.push_back(b == 0xFF ? -1 : b);
        fake::v24().dsr.push_back({b & 1 ? -1 : 0, b & 2 ? V24_DSR_HIGH : 0});
        fake::v24().cts.push_back({b & 4 ? -1 : 0, b & 8 ? V24_CTS_HIGH : 0});
        // Error codes as well as status lines.
        fake::ieee1284().statuses.push_back(b >= 0xF6 ? static_cast<int>(b) - 0x100 : b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quenda_test::reset_library();
    InputReader in(data, size);
    const uint8_t start = in.byte();
    if ((start & 0x07) != 0x07) {
        QUENDA_FUZZ_CHECK(IniciaPorta(const_cast<char*>((start & 1) != 0 ? "/dev/parport0" : "/dev/ttyS0")) ==
                          1);
    }
    while (!in.done()) {
        const Operation& op = kOperations[in.byte() % kOperationCount];
        script_link(in);
        Call call = draw_call(in, op);

        const bool port_open = Tarv_PrinterState == 1;
        const size_t serial_before = fake::v24().written.size();
        const size_t parallel_before = fake::ieee1284().written.size();
        const int serial_fail = fake::v24().fail_write_number;
        const int parallel_fail = fake::ieee1284().fail_write_number;

        const long long result = op.run(call);

        std::vector<std::string> pieces(
            fake::v24().written.begin() + static_cast<std::ptrdiff_t>(serial_before),
            fake::v24().written.end());
        size_t refused = SIZE_MAX;
        if (serial_fail > static_cast<int>(serial_before) && serial_fail <= fake::v24().writes) {
            refused = static_cast<size_t>(serial_fail) - serial_before - 1;
        }
        if (parallel_fail > static_cast<int>(parallel_before) && parallel_fail <= fake::ieee1284().writes) {
            refused = pieces.size() + static_cast<size_t>(parallel_fail) - parallel_before - 1;
        }
        pieces.insert(pieces.end(),
                      fake::ieee1284().written.begin() + static_cast<std::ptrdiff_t>(parallel_before),
                      fake::ieee1284().written.end());

        QUENDA_FUZZ_CHECK(result_allowed(op.kind, result));
        if (!port_open) {
            QUENDA_FUZZ_CHECK(no_port_answer(op.kind, result));
            QUENDA_FUZZ_CHECK(pieces.empty());
            continue;
        }
        if (result == -2 && refuses_arguments_with_minus_two(op.kind)) QUENDA_FUZZ_CHECK(pieces.empty());
        if (!call.terminated) QUENDA_FUZZ_CHECK(result == -2);
        if (refused != SIZE_MAX) check_after_refusal(op, pieces, refused, result);
        if (result == 1) check_text_went_out(op, call, pieces);
    }
    // Closed as a program would, so the next input starts afresh.
    fake::v24().fail_write_number = 0;
    fake::ieee1284().fail_write_number = 0;
    FechaPorta();
    quenda_test::reset_library();
    return 0;
}
