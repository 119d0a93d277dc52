// Measuring the text of a barcode.
#ifndef QUENDA_BARCODE_TEXT_H
#define QUENDA_BARCODE_TEXT_H

#include <cstddef>

namespace quenda {

// The number of bytes before the first zero of `text` when that is at most
// `longest`, and `longest + 1` when the text is longer: the walk stops there,
// so an overlong text is neither read to its end nor counted in a type that
// could overflow. `longest` must be below SIZE_MAX.
inline std::size_t barcode_text_length(const char* text, std::size_t longest) {
    std::size_t n = 0;
    while (n <= longest && text[n] != '\0') ++n;
    return n;
}

}  // namespace quenda

#endif
