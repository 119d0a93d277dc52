#include "text_lines.h"

#include <quenda/code_page.hpp>

namespace quenda::cups {

namespace {

constexpr std::size_t kTabStop = 8;

// The UTF-8 length of a letter.
std::size_t utf8_length(char32_t letter) {
    return letter < 0x80 ? 1 : letter < 0x800 ? 2 : letter < 0x10000 ? 3 : 4;
}

}  // namespace

std::string TextLines::convert(std::string_view utf8_line) {
    std::string encoded;
    std::string_view rest = utf8_line;
    // A letter with no replacement, or a byte that is no UTF-8, stops the
    // conversion: what came before it stands, it becomes '?', the rest goes on.
    while (!rest.empty()) {
        std::size_t done = rest.size(), skip = 0;
        std::string_view stopped_at;
        try {
            Encoded part = encode(rest, Unmappable::transliterate);
            encoded += part.bytes;
            for (const Substitution& s : part.substitutions) {
                std::size_t length = utf8_length(s.letter);
                replaced_.emplace(std::string(rest.substr(s.offset, length)), std::string(s.with));
            }
        } catch (const UnmappableLetter& error) {
            done = error.offset();
            skip = utf8_length(error.letter());
            stopped_at = rest.substr(done, skip);
        } catch (const InvalidUtf8& error) {
            done = error.offset();
            skip = 1;
        }
        if (skip == 0) break;
        // The part before the stop converts without fault now.
        TextLines before;
        encoded += before.convert(rest.substr(0, done));
        replaced_.merge(before.replaced_);
        encoded += '?';
        if (!stopped_at.empty()) replaced_.emplace(std::string(stopped_at), "?");
        rest.remove_prefix(done + skip);
    }
    std::string line;
    for (char c : encoded) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\t')
            line.append(kTabStop - line.size() % kTabStop, ' ');
        else if (byte >= 0x20 && byte != 0x7F)
            line.push_back(c);
    }
    return line;
}

}  // namespace quenda::cups
