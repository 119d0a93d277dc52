#include "piece_sender.h"

#include "quenda.h"
#include "write_completion.h"

namespace quenda {

namespace {

bool write_each(const Piece* pieces, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (Tarv_WritePort(const_cast<char*>(pieces[i].bytes), pieces[i].count) != 0) return false;
    }
    return true;
}

}  // namespace

bool send_pieces(const Piece* pieces, std::size_t n) {
    // One wait after the last piece: the operation is complete when it
    // returns, and the line is not left idle between pieces.
    return write_each(pieces, n) && finish_writes() == 0;
}

bool send_pieces(std::initializer_list<Piece> pieces) { return send_pieces(pieces.begin(), pieces.size()); }

bool write_pieces(std::initializer_list<Piece> pieces) { return write_each(pieces.begin(), pieces.size()); }

}  // namespace quenda
