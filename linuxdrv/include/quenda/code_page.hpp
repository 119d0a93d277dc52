// quenda/code_page.hpp: UTF-8 text to the printer's code page (CP850) and back.
//
// Header-only: the conversion is glibc's iconv, so a program that only
// converts text links nothing. Each code-page byte is one printed character,
// so the display width of converted text is its size in bytes.
#ifndef QUENDA_CODE_PAGE_HPP
#define QUENDA_CODE_PAGE_HPP

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace quenda {

/// What to do with a letter the code page lacks.
enum class Unmappable {
    raise,          ///< throw UnmappableLetter
    transliterate,  ///< write a plain replacement (€ as EUR) when there is one; else throw
};

/// A text that is not valid UTF-8 (a stray byte, a cut-off sequence, an overlong form, a surrogate).
class InvalidUtf8 : public Error {
public:
    explicit InvalidUtf8(std::size_t offset)
        : Error("the text is not valid UTF-8 at byte " + std::to_string(offset)), offset_(offset) {}
    /// The byte offset, in the UTF-8 text, of the first byte that is not valid.
    std::size_t offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

namespace detail {
inline std::string code_point_name(char32_t letter) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(letter));
    return name;
}
}  // namespace detail

/// A letter the code page lacks, with no replacement or with transliteration not asked for.
class UnmappableLetter : public Error {
public:
    UnmappableLetter(char32_t letter, std::size_t offset, std::string_view utf8)
        : Error("the letter \"" + std::string(utf8) + "\" (" + detail::code_point_name(letter) +
                ") at byte " + std::to_string(offset) + " is not in the printer's code page (CP850)"),
          letter_(letter),
          offset_(offset) {}
    char32_t letter() const noexcept { return letter_; }
    /// The byte offset of the letter in the UTF-8 text.
    std::size_t offset() const noexcept { return offset_; }

private:
    char32_t letter_;
    std::size_t offset_;
};

/// One letter written as its plain replacement.
struct Substitution {
    char32_t letter;        ///< the letter the code page lacks
    std::size_t offset;     ///< its byte offset in the UTF-8 text
    std::string_view with;  ///< what was written instead (ASCII, static storage)
    bool operator==(const Substitution&) const = default;
};

/// Text in the code page, and the letters that were transliterated to get it.
struct Encoded {
    std::string bytes;                        ///< one byte per printed character
    std::vector<Substitution> substitutions;  ///< in text order; empty when every letter was in the code page
};

/// The code-page name given to iconv.
inline constexpr const char* code_page_name = "IBM850";

namespace detail {

struct Replacement {
    char32_t letter;
    std::string_view with;
};

// Letters outside CP850 with a plain spelling, in code-point order. The Latin
// Extended-A letters not listed come from latin_extended_a below.
inline constexpr std::array<Replacement, 36> replacements{{
    {U'\u0132', "IJ"},  {U'\u0133', "ij"},   {U'\u0149', "'n"}, {U'\u0152', "OE"}, {U'\u0153', "oe"},
    {U'\u02C6', "^"},   {U'\u02DC', "~"},    {U'\u2002', " "},  {U'\u2003', " "},  {U'\u2009', " "},
    {U'\u200A', " "},   {U'\u2010', "-"},    {U'\u2011', "-"},  {U'\u2012', "-"},  {U'\u2013', "-"},
    {U'\u2014', "-"},   {U'\u2015', "-"},    {U'\u2018', "'"},  {U'\u2019', "'"},  {U'\u201A', ","},
    {U'\u201B', "'"},   {U'\u201C', "\""},   {U'\u201D', "\""}, {U'\u201E', "\""}, {U'\u2022', "*"},
    {U'\u2026', "..."}, {U'\u2030', "o/oo"}, {U'\u2039', "<"},  {U'\u203A', ">"},  {U'\u20AC', "EUR"},
    {U'\u2122', "TM"},  {U'\u2190', "<-"},   {U'\u2192', "->"}, {U'\u2212', "-"},  {U'\u2264', "<="},
    {U'\u2265', ">="},
}};

// U+0100 to U+017F, each letter without its accent; '?' where the list above
// (or the code page itself, for U+0131) has the answer.
inline constexpr std::string_view latin_extended_a =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiI?\?\?JjKkkLlLlLlLlLlNnNnNn?NnOoOoOo??RrRrRrSsSsSsSs"
    "TtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(latin_extended_a.size() == 0x80);

inline std::string_view replacement_of(char32_t letter) {
    const auto found = std::lower_bound(replacements.begin(), replacements.end(), letter,
                                        [](const Replacement& r, char32_t l) { return r.letter < l; });
    if (found != replacements.end() && found->letter == letter) return found->with;
    if (letter >= 0x100 && letter < 0x180) {
        const std::string_view one = latin_extended_a.substr(letter - 0x100, 1);
        if (one != "?") return one;
    }
    return {};
}

// Decodes the UTF-8 sequence at the start of text: its letter and length, or
// length 0 when it is not valid (the rules of RFC 3629).
struct Decoded {
    char32_t letter = 0;
    std::size_t length = 0;
};
inline Decoded decode_utf8(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t least = 0;
    char32_t letter = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, letter = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, letter = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, letter = lead & 0x07u;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) return {};
        letter = (letter << 6) | (next & 0x3Fu);
    }
    if (letter < least || letter > 0x10FFFF || (letter >= 0xD800 && letter <= 0xDFFF)) return {};
    return {letter, length};
}

// An iconv descriptor for one conversion, closed when it goes.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw Error(std::string("iconv cannot convert from ") + from + " to " + to + ": " +
                        std::strerror(errno));
        }
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts as much of *in as iconv can, appending to out; returns errno of the
// stop (0 when all of it was converted).
inline int convert_run(iconv_t cd, std::string_view& in, std::string& out) {
    char* source = const_cast<char*>(in.data());
    std::size_t left = in.size();
    int stop = 0;
    while (left > 0) {
        char buffer[256];
        char* target = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t done = iconv(cd, &source, &left, &target, &room);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            stop = errno;
            break;
        }
    }
    in.remove_prefix(in.size() - left);
    return stop;
}

}  // namespace detail

/// Converts UTF-8 text to the printer's code page, CP850.
///
/// A letter CP850 lacks throws UnmappableLetter; with Unmappable::transliterate
/// it is written as its plain replacement when it has one (€ as "EUR", “ ” as
/// ", – as -, Ł as L) and listed in the result's substitutions. Text that is not
/// valid UTF-8 throws InvalidUtf8. No locale is consulted.
inline Encoded encode(std::string_view utf8, Unmappable unmappable = Unmappable::raise) {
    detail::Iconv iconv(code_page_name, "UTF-8");
    Encoded result;
    result.bytes.reserve(utf8.size());
    std::string_view rest = utf8;
    while (!rest.empty()) {
        const int stop = detail::convert_run(iconv.get(), rest, result.bytes);
        if (stop == 0) break;
        const std::size_t offset = utf8.size() - rest.size();
        const detail::Decoded at = detail::decode_utf8(rest);
        if (at.length == 0) throw InvalidUtf8(offset);
        const std::string_view with =
            unmappable == Unmappable::transliterate ? detail::replacement_of(at.letter) : std::string_view{};
        if (with.empty()) throw UnmappableLetter(at.letter, offset, rest.substr(0, at.length));
        result.bytes += with;
        result.substitutions.push_back({at.letter, offset, with});
        rest.remove_prefix(at.length);
    }
    return result;
}

/// The UTF-8 text of code-page bytes; every byte is a character, so this never fails.
inline std::string decode(std::string_view code_page_bytes) {
    detail::Iconv iconv("UTF-8", code_page_name);
    std::string utf8;
    utf8.reserve(code_page_bytes.size() * 2);
    std::string_view rest = code_page_bytes;
    if (const int stop = detail::convert_run(iconv.get(), rest, utf8); stop != 0) {
        throw Error("iconv could not read CP850 bytes: " + std::string(std::strerror(stop)));
    }
    return utf8;
}

}  // namespace quenda

#endif  // QUENDA_CODE_PAGE_HPP
