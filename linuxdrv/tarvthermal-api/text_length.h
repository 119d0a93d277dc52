// The length of a caller's zero-terminated text, as one write's count.
#ifndef QUENDA_TEXT_LENGTH_H
#define QUENDA_TEXT_LENGTH_H

#include <climits>
#include <cstddef>

namespace quenda {

// Stores in *length the number of bytes before the first zero. False when
// the text is null, or longer than one write's int count can carry (a
// wrapped count would send a silently shortened text).
inline bool text_length(const char* text, int* length) {
    if (text == nullptr) return false;
    std::size_t n = 0;
    while (text[n] != '\0') {
        if (n == static_cast<std::size_t>(INT_MAX)) return false;
        ++n;
    }
    *length = static_cast<int>(n);
    return true;
}

}  // namespace quenda

#endif
