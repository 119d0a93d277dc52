#include "barcode_symbol.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quenda::vprinter {
namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

constexpr int kQuietModules = 10;

bool is_upper_abcd(char c) { return c >= 'A' && c <= 'D'; }
char to_upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct ZintInput {
    int symbology;
    int option_2 = 0;
    std::string data;
};

ZintInput zint_input(const Barcode& b) {
    switch (b.symbology) {
        case Symbology::upc_a: return {BARCODE_UPCA, 0, b.data};
        case Symbology::upc_e: return {BARCODE_UPCE, 0, b.data};
        case Symbology::ean13:
        case Symbology::ean8: return {BARCODE_EANX, 0, b.data};
        case Symbology::code39: return {BARCODE_CODE39, 0, b.data};
        case Symbology::itf: return {BARCODE_C25INTER, 0, b.data};
        case Symbology::codabar: {
            // The start and stop letters are the host's to give; without them
            // the printer frames the data with A and B.
            std::string d;
            for (char c : b.data) d += to_upper_ascii(c);
            if (d.size() < 2 || !is_upper_abcd(d.front()) || !is_upper_abcd(d.back())) d = "A" + d + "B";
            return {BARCODE_CODABAR, 0, d};
        }
        case Symbology::code93: return {BARCODE_CODE93, 0, b.data};
        case Symbology::code128: return {BARCODE_CODE128, 0, b.data};
        case Symbology::isbn: {
            std::string d;
            for (char c : b.data)
                if (c != '-' && c != ' ') d += c;
            // Without its check digit an ISBN is printed as the EAN-13 it
            // stands for, check digit added: 12 digits as they are, 9 digits
            // (ISBN-10) behind the prefix 978.
            const bool all_digits = d.find_first_not_of("0123456789") == std::string::npos;
            if (all_digits && d.size() == 12) return {BARCODE_EANX, 0, d};
            if (all_digits && d.size() == 9) return {BARCODE_EANX, 0, "978" + d};
            return {BARCODE_ISBNX, 0, d};
        }
        case Symbology::msi: return {BARCODE_MSI_PLESSEY, 1, b.data};
        case Symbology::plessey: {
            std::string d;
            for (char c : b.data) d += to_upper_ascii(c);
            return {BARCODE_PLESSEY, 0, d};
        }
        case Symbology::pdf417: return {BARCODE_PDF417, b.pdf417.columns, b.data};
    }
    return {BARCODE_CODE128, 0, b.data};
}

// A PDF417 row: start, left row indicator, the data columns, right row
// indicator and stop, 17 modules each but the stop's 18.
int pdf417_columns(int width_modules) { return (width_modules - 69) / 17; }

}  // namespace

EncodedBarcode encode_barcode(const Barcode& barcode) {
    EncodedBarcode out;
    const bool pdf = barcode.symbology == Symbology::pdf417;
    const ZintInput in = zint_input(barcode);
    const int module = pdf ? std::clamp(barcode.pdf417.width, 1, 4) + 1 : barcode.layout.module_dots;
    out.module_dots = module;

    SymbolPtr s(ZBarcode_Create());
    s->symbology = in.symbology;
    s->option_2 = in.option_2;
    if (pdf) s->option_1 = std::clamp(barcode.pdf417.error_correction, 0, 8);
    s->input_mode = DATA_MODE;
    s->show_hrt = 0;
    s->scale = 0.5f;  // one vector unit per module
    s->height = static_cast<float>(barcode.layout.height_dots) / static_cast<float>(module);
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(in.data.data()),
                                   static_cast<int>(in.data.size()));
    if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || !s->vector) {
        out.error = s->errtxt;
        return out;
    }
    const double sx = module;
    double sy = module;
    if (pdf) {
        // Rows are (height + 2) modules tall.
        const int row_modules = std::clamp(barcode.pdf417.height, 1, 8) + 2;
        sy = static_cast<double>(s->rows) * row_modules * module / s->vector->height;
        out.pdf417_columns = pdf417_columns(s->width);
        // As given to zint: what it writes back there differs between its versions.
        out.pdf417_error_correction = std::clamp(barcode.pdf417.error_correction, 0, 8);
    }
    out.quiet = kQuietModules * sx;
    // The bars themselves, without the blank modules zint puts around some
    // symbologies: every symbol gets the same quiet zone, and what must fit is
    // the bars.
    double left = s->vector->rectangles ? s->vector->width : 0, right = 0;
    for (auto* r = s->vector->rectangles; r; r = r->next) {
        left = std::min<double>(left, r->x);
        right = std::max<double>(right, r->x + r->width);
    }
    out.bars_width = (right - left) * sx;
    out.height = s->vector->height * sy;
    out.human_readable = reinterpret_cast<const char*>(s->text);
    if (barcode.layout.margin_dots + out.quiet + out.bars_width > kPaperWidthDots) {
        out.outcome = SymbolOutcome::too_wide;
        return out;
    }
    out.outcome = SymbolOutcome::drawn;
    for (auto* r = s->vector->rectangles; r; r = r->next)
        out.bars.push_back({(r->x - left) * sx + out.quiet, r->y * sy, r->width * sx, r->height * sy});
    return out;
}

std::string barcode_note(const Barcode& barcode, const EncodedBarcode& e) {
    // A PDF417's values as encoded where they differ from those sent.
    std::string differences;
    if (barcode.symbology == Symbology::pdf417) {
        const Pdf417Parameters& asked = barcode.pdf417;
        auto differs = [&](std::string what) { differences += (differences.empty() ? "" : ", ") + what; };
        if (asked.error_correction != e.pdf417_error_correction)
            differs("error correction " + std::to_string(e.pdf417_error_correction));
        if (asked.height != std::clamp(asked.height, 1, 8))
            differs("height " + std::to_string(std::clamp(asked.height, 1, 8)));
        if (asked.width != std::clamp(asked.width, 1, 4))
            differs("width " + std::to_string(e.module_dots - 1));
        if (e.outcome != SymbolOutcome::refused && asked.columns != 0 && asked.columns != e.pdf417_columns)
            differs(std::to_string(e.pdf417_columns) + " columns");
    }
    switch (e.outcome) {
        case SymbolOutcome::refused: return "not printed, the data refused: " + e.error;
        case SymbolOutcome::too_wide:
            return "not printed: " + std::to_string(static_cast<int>(std::ceil(e.quiet + e.bars_width))) +
                   " dots wide with its quiet zone at module width " + std::to_string(e.module_dots) +
                   (differences.empty() ? "" : " and " + differences) + ", " +
                   std::to_string(kPaperWidthDots - barcode.layout.margin_dots) +
                   " from the margin to the paper's edge";
        case SymbolOutcome::drawn: break;
    }
    return differences.empty() ? differences : "printed with " + differences;
}

}  // namespace quenda::vprinter
