// Prints what quenda::encode makes of every letter from U+0080 to U+FFFF, one
// line each that it can write: "00E9 82" (the letter's code-page byte) or
// "20AC =EUR" (its replacement). The Python package's test prints the same
// from its own table and compares.
#include <cstdio>
#include <string>

#include "quenda/code_page.hpp"

namespace {

std::string utf8_of(char32_t letter) {
    std::string text;
    if (letter < 0x800) {
        text += static_cast<char>(0xC0 | (letter >> 6));
    } else {
        text += static_cast<char>(0xE0 | (letter >> 12));
        text += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (letter & 0x3F));
    return text;
}

}  // namespace

int main() {
    for (char32_t letter = 0x80; letter <= 0xFFFF; ++letter) {
        if (letter >= 0xD800 && letter <= 0xDFFF) continue;
        try {
            const quenda::Encoded encoded =
                quenda::encode(utf8_of(letter), quenda::Unmappable::transliterate);
            if (encoded.substitutions.empty()) {
                std::printf("%04X %02X\n", static_cast<unsigned>(letter),
                            static_cast<unsigned>(static_cast<unsigned char>(encoded.bytes[0])));
            } else {
                std::printf("%04X =%s\n", static_cast<unsigned>(letter), encoded.bytes.c_str());
            }
        } catch (const quenda::UnmappableLetter&) {
        }
    }
    return 0;
}
