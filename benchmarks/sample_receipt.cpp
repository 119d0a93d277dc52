/*
 * Sends one fixed receipt through the library and collects what each call returned. The texts are
 * literals or computed from a loop counter, so each run makes the same calls in the same order. A
 * failed call does not stop the later ones; judging the results is left to the caller.
 */
#include "sample_receipt.h"

#include <cstdio>
#include <string>

#include "quenda.h"

namespace quenda_bench {
namespace {

// The library takes char*, so each text lives in a named string that outlasts the call.
char* text(std::string& s) { return s.data(); }

}  // namespace

std::vector<int> print_sample_receipt() {
    // One entry per call, ConfigureBarcode included: 1 header + 20 items + 6 totals + 1 setting +
    // 3 linear barcodes + 1 PDF417 + 1 cut = 33.
    std::vector<int> results;
    std::string header = "MERCADO QUENDA LDA\n";
    results.push_back(FormatTX(text(header), 1, 0, 0, 1, 1));
    for (int i = 1; i <= 20; ++i) {
        char line[64];
        // For i = 8 the quantity is 8 % 3 + 1 = 3 and the price 56,04 (56 % 100 and 104 % 100).
        std::snprintf(line, sizeof line, "%2d x Artigo de mercearia %02d ............ %3d,%02d\n", i % 3 + 1,
                      i, i * 7 % 100, i * 13 % 100);
        std::string item = line;
        results.push_back(FormatTX(text(item), 1, 0, 0, 0, 0));
    }
    const struct {
        const char* line;
        short emphasized;
    } totals[] = {
        {"Subtotal                          123,45\n", 0},  {"IVA 23% incluido                   23,09\n", 0},
        {"TOTAL                             123,45\n", 1},  {"Multibanco                        123,45\n", 0},
        {"Troco                                0,00\n", 0}, {"Obrigado pela preferencia! Volte sempre\n", 0},
    };
    for (const auto& total : totals) {
        std::string line = total.line;
        results.push_back(FormatTX(text(line), 1, 0, 0, 0, total.emphasized));
    }
    results.push_back(ConfigureBarcode(80, 1, 2, 0, 0));
    // The EAN-13 text holds twelve digits, without the check digit that comes thirteenth in the
    // symbol.
    std::string ean13 = "400638133393", code39 = "QUENDA-39", code128 = "Quenda-128";
    results.push_back(Print_EAN13_Barcode(text(ean13)));
    results.push_back(Print_CODE39_Barcode(text(code39)));
    results.push_back(Print_CODE128_Barcode(text(code128)));
    std::string pdf417 = "MERCADO QUENDA|0001|123,45|2026-01-05";
    results.push_back(Print_PDF417_Barcode(2, 3, 2, 4, text(pdf417)));
    results.push_back(CutPaper(0));
    return results;
}

}  // namespace quenda_bench
