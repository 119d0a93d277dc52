// The layout of the barcodes printed afterwards: height, bar width, where the
// human-readable characters go, their font, and the margin.
#include "argument_ranges.h"
#include "piece_sender.h"
#include "quenda.h"
#include "result_codes.h"

int ConfiguraCodigoBarras(int Altura, int Largura, int PosicaoCaracteres, int Fonte, int Margem) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    if (!quenda::all_in_range({{Altura, 1, 255},
                               {Largura, 0, 2},
                               {PosicaoCaracteres, 0, 3},
                               {Fonte, 0, 1},
                               {Margem, 0, 575}})) {
        return quenda::kOutOfRange;
    }
    // Stored before the first write: the linear barcodes take their length
    // bounds from it, and a half-sent sequence may already have changed the
    // printer's width.
    Tarv_BarWidth = Largura;

    const char height = static_cast<char>(Altura);
    const char width = static_cast<char>(Largura + 2);
    const char position = static_cast<char>(PosicaoCaracteres);
    const char font = static_cast<char>(Fonte);
    const char margin_low = static_cast<char>(Margem % 256);
    const char margin_high = static_cast<char>(Margem / 256);
    return quenda::sent_result(quenda::send_pieces({
        {"\x1D\x68", 2},
        {&height, 1},  // GS h: bar height
        {"\x1D\x77", 2},
        {&width, 1},  // GS w: bar width
        {"\x1D\x48", 2},
        {&position, 1},  // GS H: human-readable characters
        {"\x1D\x66", 2},
        {&font, 1},  // GS f: their font
        {"\x1D\x6B\x84", 3},
        {&margin_low, 1},
        {&margin_high, 1},  // margin
    }));
}
