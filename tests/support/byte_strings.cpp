/*
 * Builds byte strings for tests and turns them into spaced hexadecimal, so that a failed
 * comparison can be read. The list form of hex applies the single form to each piece.
 */
#include "byte_strings.h"

namespace quenda_test {

std::string hex(const std::string& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps the index within 0 to 15: 0xE9 gives 14 and 9, hence "E9".
    for (unsigned char c : data) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::vector<std::string> hex(const std::vector<std::string>& pieces) {
    std::vector<std::string> out;
    for (const auto& piece : pieces) out.push_back(hex(piece));
    return out;
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace quenda_test
