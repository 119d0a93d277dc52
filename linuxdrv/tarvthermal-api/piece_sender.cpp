#include "piece_sender.h"

#include "quenda.h"

namespace quenda {

bool send_pieces(const Piece* pieces, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (Tarv_WritePort(const_cast<char*>(pieces[i].bytes), pieces[i].count) != 0) return false;
    }
    return true;
}

bool send_pieces(std::initializer_list<Piece> pieces) { return send_pieces(pieces.begin(), pieces.size()); }

}  // namespace quenda
