// The layout of the barcodes printed afterwards: height, bar width, where the
// human-readable characters go, their font, and the margin.
#include "argument_ranges.h"
#include "piece_sender.h"
#include "quenda.h"
#include "result_codes.h"

namespace {

using quenda::piece;

constexpr char kBarHeight[] = {0x1D, 0x68};           // GS h
constexpr char kBarWidth[] = {0x1D, 0x77};            // GS w
constexpr char kReadableCharacters[] = {0x1D, 0x48};  // GS H: where they go
constexpr char kReadableFont[] = {0x1D, 0x66};        // GS f
constexpr char kMargin[] = {0x1D, 0x6B, '\x84'};      // then its low and high byte

}  // namespace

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
        piece(kBarHeight),
        piece(height),
        piece(kBarWidth),
        piece(width),
        piece(kReadableCharacters),
        piece(position),
        piece(kReadableFont),
        piece(font),
        piece(kMargin),
        piece(margin_low),
        piece(margin_high),
    }));
}
