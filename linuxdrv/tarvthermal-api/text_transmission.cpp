// Formatted text, plain text, raw blocks and graphic-character data, each
// followed by the end-of-job marker while waiting for the end of printing is
// on.
#include "piece_sender.h"
#include "quenda.h"
#include "result_codes.h"
#include "text_length.h"

namespace {

using quenda::Piece;
using quenda::piece;

// The trailing zero of the condensed-letters command belongs to it.
constexpr char kCondensedLetters[] = {0x1B, 0x0F, 0x00};
constexpr char kNormalLetters[] = {0x12};
constexpr char kItalicOn[] = {0x1B, 0x34};
constexpr char kItalicOff[] = {0x1B, 0x35};
constexpr char kUnderlineOn[] = {0x1B, 0x2D, 0x01};
constexpr char kUnderlineOff[] = {0x1B, 0x2D, 0x00};
constexpr char kExpandedOn[] = {0x1B, 0x57, 0x01};
constexpr char kExpandedOff[] = {0x1B, 0x57, 0x00};
constexpr char kEmphasizedOn[] = {0x1B, 0x45};
constexpr char kEmphasizedOff[] = {0x1B, 0x46};
constexpr char kEndOfJob[] = {0x03};

struct Style {
    Piece on;
    Piece off;
};

constexpr Style kItalic{piece(kItalicOn), piece(kItalicOff)};
constexpr Style kUnderline{piece(kUnderlineOn), piece(kUnderlineOff)};
constexpr Style kExpanded{piece(kExpandedOn), piece(kExpandedOff)};
constexpr Style kEmphasized{piece(kEmphasizedOn), piece(kEmphasizedOff)};

// Normal letters with every style off: the prefix of letter type 1 with all
// four styles off, so expanded printing goes off at its start and again
// before its last command.
constexpr Piece kResetSequence[] = {piece(kExpandedOff),  piece(kNormalLetters), piece(kItalicOff),
                                    piece(kUnderlineOff), piece(kExpandedOff),   piece(kEmphasizedOff)};

// Prefix (6) + text (1) + marker (1) + reset sequence (6).
constexpr int kMostFormattedPieces = 14;

bool waiting_for_printer() { return Tarv_WaitForPrinter == 1; }

// A text or block as one write, then the marker when waiting is on.
int send_with_marker(const char* bytes, int count) {
    const Piece pieces[] = {{bytes, count}, piece(kEndOfJob)};
    return quenda::sent_result(quenda::send_pieces(pieces, waiting_for_printer() ? 2 : 1));
}

}  // namespace

int FormataTX(char* BufTX, short TpoLtra, short Italic, short Sublin, short Expand, short Enfat) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    if (TpoLtra < 0 || TpoLtra > 2) return quenda::kOutOfRange;
    int length = 0;
    if (!quenda::text_length(BufTX, &length)) return quenda::kOutOfRange;

    Piece pieces[kMostFormattedPieces];
    int n = 0;
    pieces[n++] = piece(kExpandedOff);
    // Letter type 2 is accepted and prints in normal letters, like 1.
    pieces[n++] = TpoLtra == 0 ? piece(kCondensedLetters) : piece(kNormalLetters);
    // Only exactly 1 switches a style on; every other value switches it off.
    const struct {
        short argument;
        Style style;
    } styles[] = {{Italic, kItalic}, {Sublin, kUnderline}, {Expand, kExpanded}, {Enfat, kEmphasized}};
    for (const auto& s : styles) pieces[n++] = s.argument == 1 ? s.style.on : s.style.off;
    pieces[n++] = {BufTX, length};
    if (waiting_for_printer()) pieces[n++] = piece(kEndOfJob);
    for (const Piece& p : kResetSequence) pieces[n++] = p;
    return quenda::sent_result(quenda::send_pieces(pieces, static_cast<std::size_t>(n)));
}

int TarvosaTX(char* BufTrans) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    int length = 0;
    if (!quenda::text_length(BufTrans, &length)) return quenda::kOutOfRange;
    return send_with_marker(BufTrans, length);
}

int ComandoTX(char* BufTrans, short TamBufTrans) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    // A negative count has no bytes to send; the block is never read.
    if (TamBufTrans < 0 || BufTrans == nullptr) return quenda::kOutOfRange;
    return send_with_marker(BufTrans, TamBufTrans);
}

int CaracterGrafico(char* Caracter, int TamCaracter) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    // Narrowed to 16 bits, a larger count would send a shortened block and
    // report success; such a count is refused instead.
    if (TamCaracter < 0 || TamCaracter > 32767) return quenda::kOutOfRange;
    return ComandoTX(Caracter, static_cast<short>(TamCaracter));
}
