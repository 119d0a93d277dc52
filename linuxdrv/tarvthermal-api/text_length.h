// The length of a caller's zero-terminated text.
#ifndef QUENDA_TEXT_LENGTH_H
#define QUENDA_TEXT_LENGTH_H

#include <climits>
#include <cstddef>

namespace quenda {

// The number of bytes before the first zero of `text` when that is at most
// `longest`, and `longest + 1` when the text is longer: the walk stops there,
// so an overlong text is neither read to its end nor counted in a type that
// could overflow. `longest` must be below SIZE_MAX.
inline std::size_t bounded_text_length(const char* text, std::size_t longest) {
    std::size_t n = 0;
    while (n <= longest && text[n] != '\0') ++n;
    return n;
}

// Stores in *length the number of bytes before the first zero. False when
// the text is null, or longer than one write's int count can carry (a
// wrapped count would send a silently shortened text).
inline bool text_length(const char* text, int* length) {
    if (text == nullptr) return false;
    const std::size_t n = bounded_text_length(text, static_cast<std::size_t>(INT_MAX));
    if (n > static_cast<std::size_t>(INT_MAX)) return false;
    *length = static_cast<int>(n);
    return true;
}

}  // namespace quenda

#endif
