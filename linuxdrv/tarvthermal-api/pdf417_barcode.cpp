// The PDF417 symbol: the printer encodes the raw text itself, from a 6-byte
// parameter block that carries the four numbers and the text's length.
#include <cstddef>

#include "argument_ranges.h"
#include "piece_sender.h"
#include "quenda.h"
#include "result_codes.h"
#include "text_length.h"

namespace {

using quenda::piece;

constexpr char kPdf417[] = {0x1D, 0x6B, '\x80'};  // GS k, symbology 80

// The block holds the length in two bytes.
constexpr std::size_t kLongestText = 0xFFFF;

}  // namespace

int ImprimeCodigoBarrasPDF417(int iCorrecaoErros, int iAltura, int iLargura, int iColunas, char* cCodigo) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    if (!quenda::all_in_range(
            {{iCorrecaoErros, 0, 8}, {iAltura, 1, 8}, {iLargura, 1, 4}, {iColunas, 0, 30}})) {
        return quenda::kOutOfRange;
    }
    if (cCodigo == nullptr) return quenda::kOutOfRange;
    // A longer text would go out under a length that differs from the bytes
    // that follow it.
    const std::size_t length = quenda::bounded_text_length(cCodigo, kLongestText);
    if (length > kLongestText) return quenda::kOutOfRange;

    const char block[6] = {
        static_cast<char>(iCorrecaoErros), static_cast<char>(iAltura),       static_cast<char>(iLargura),
        static_cast<char>(iColunas),       static_cast<char>(length & 0xFF), static_cast<char>(length >> 8),
    };
    return quenda::sent_result(quenda::send_pieces({
        piece(kPdf417),
        piece(block),
        {cCodigo, static_cast<int>(length)},
    }));
}
