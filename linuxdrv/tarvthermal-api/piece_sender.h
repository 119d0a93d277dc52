// Every operation describes its command as pieces; this sends them.
#ifndef QUENDA_PIECE_SENDER_H
#define QUENDA_PIECE_SENDER_H

#include <cstddef>
#include <initializer_list>

#include "result_codes.h"

namespace quenda {

// One write to the port: exactly `count` bytes from `bytes`.
struct Piece {
    const char* bytes;
    int count;
};

// A command held in a byte array, as one piece of the array's length.
template <int N>
constexpr Piece piece(const char (&bytes)[N]) {
    return {bytes, N};
}

// One byte, such as a command's value, as a piece of its own.
constexpr Piece piece(const char& byte) { return {&byte, 1}; }

// Hands each piece, in order, to the port link as one write, then waits
// once until they are all on the line. Stops at the first write the link
// refuses. True when every piece was accepted and went out.
bool send_pieces(const Piece* pieces, std::size_t n);
bool send_pieces(std::initializer_list<Piece> pieces);

// The same without the wait, for a step whose operation goes on writing and
// waits at its end (finish_writes).
bool write_pieces(std::initializer_list<Piece> pieces);

// The result code of an operation whose pieces were sent: 1 done, 0 refused.
inline int sent_result(bool all_sent) { return all_sent ? kDone : kNotDone; }

}  // namespace quenda

#endif
