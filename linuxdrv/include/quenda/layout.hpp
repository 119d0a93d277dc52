// quenda/layout.hpp: receipt lines laid out by hand, since the printer has no
// alignment or column commands.
//
// Every function works on text already in the code page (quenda::encode), where
// one byte is one printed character, so widths count characters, not UTF-8
// bytes. A line never ends in spaces and carries no line feed.
#ifndef QUENDA_LAYOUT_HPP
#define QUENDA_LAYOUT_HPP

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "enums.hpp"
#include "error.hpp"

namespace quenda {

/// Characters a line holds on the 80 mm paper (576 dots): normal letters are 12
/// dots wide, condensed ones 9, and expanded letters twice as wide.
constexpr int characters_per_line(LetterType letters, bool expanded = false) {
    const int per_line = letters == LetterType::condensed ? 64 : 48;
    return expanded ? per_line / 2 : per_line;
}

enum class Align { left, center, right };

/// A layout that cannot be made: a width below 1, columns wider than the line,
/// cells that do not match the columns, a right-hand text with no room.
class LayoutError : public Error {
public:
    using Error::Error;
};

namespace detail {

inline void check_width(int width) {
    if (width < 1) throw LayoutError("a line width must be 1 or more, not " + std::to_string(width));
}

inline std::string trimmed(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

inline std::string padded(std::string_view text, std::size_t width, Align align) {
    const std::size_t room = width > text.size() ? width - text.size() : 0;
    const std::size_t before = align == Align::right ? room : align == Align::center ? room / 2 : 0;
    std::string line(before, ' ');
    line += text;
    line.append(room - before, ' ');
    return line;
}

}  // namespace detail

/// Breaks text into lines of at most width characters, keeping words whole: a
/// line feed starts a new line, runs of spaces fall between words, and only a
/// word longer than a line is cut. An empty text is one empty line.
inline std::vector<std::string> wrap(std::string_view text, int width) {
    detail::check_width(width);
    const auto limit = static_cast<std::size_t>(width);
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        for (std::size_t at = 0; at < paragraph.size();) {
            if (paragraph[at] == ' ') {
                ++at;
                continue;
            }
            const std::size_t word_end = std::min(paragraph.find(' ', at), paragraph.size());
            std::string_view word = paragraph.substr(at, word_end - at);
            at = word_end;
            if (!line.empty() && line.size() + 1 + word.size() <= limit) {
                line += ' ';
                line += word;
                continue;
            }
            if (!line.empty()) lines.push_back(std::move(line)), line.clear();
            while (word.size() > limit) {
                lines.emplace_back(word.substr(0, limit));
                word.remove_prefix(limit);
            }
            line = word;
        }
        lines.push_back(std::move(line));
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

/// The text wrapped to width, each line placed left, centred (an odd space
/// going to the right) or right.
inline std::vector<std::string> align(std::string_view text, int width, Align where) {
    std::vector<std::string> lines = wrap(text, width);
    for (std::string& line : lines)
        line = detail::trimmed(detail::padded(line, static_cast<std::size_t>(width), where));
    return lines;
}

/// The left text and the right one on a line, the right one at its end: with a
/// space between them, or with a run of fill between spaces ("Café ..... 2,50").
/// A left text too long for one line wraps, the right one ends its last line.
inline std::vector<std::string> left_right(std::string_view left, std::string_view right, int width,
                                           char fill = ' ') {
    detail::check_width(width);
    const std::size_t gap = fill == ' ' ? 1 : 3;
    const auto limit = static_cast<std::size_t>(width);
    if (right.size() + gap >= limit) {
        throw LayoutError("the right-hand text \"" + std::string(right) + "\" leaves no room on a line of " +
                          std::to_string(width));
    }
    std::vector<std::string> lines = wrap(left, static_cast<int>(limit - right.size() - gap));
    std::string& last = lines.back();
    const std::size_t run = limit - last.size() - right.size();
    if (fill == ' ') {
        last.append(run, ' ');
    } else {
        last += ' ';
        last.append(run - 2, fill);
        last += ' ';
    }
    last += right;
    return lines;
}

/// One column of a table: its width in characters and where its cells sit.
struct Column {
    int width;
    Align align = Align::left;
};

/// One row of a table: each cell wrapped within its column, the columns one
/// space apart; the row is as many lines as its tallest cell.
inline std::vector<std::string> columns(std::span<const std::string_view> cells,
                                        std::span<const Column> layout, int width) {
    detail::check_width(width);
    if (cells.size() != layout.size() || layout.empty()) {
        throw LayoutError(std::to_string(cells.size()) + " cells for " + std::to_string(layout.size()) +
                          " columns");
    }
    int total = static_cast<int>(layout.size()) - 1;
    for (const Column& column : layout) total += column.width;
    if (total > width) {
        throw LayoutError("the columns take " + std::to_string(total) + " characters, the line " +
                          std::to_string(width));
    }
    std::vector<std::vector<std::string>> wrapped;
    std::size_t height = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        wrapped.push_back(wrap(cells[i], layout[i].width));
        height = std::max(height, wrapped.back().size());
    }
    std::vector<std::string> lines(height);
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) lines[row] += ' ';
            const std::string_view cell = row < wrapped[i].size() ? std::string_view(wrapped[i][row]) : "";
            lines[row] += detail::padded(cell, static_cast<std::size_t>(layout[i].width), layout[i].align);
        }
        lines[row] = detail::trimmed(std::move(lines[row]));
    }
    return lines;
}

inline std::vector<std::string> columns(std::initializer_list<std::string_view> cells,
                                        std::initializer_list<Column> layout, int width) {
    return columns(std::span(cells.begin(), cells.size()), std::span(layout.begin(), layout.size()), width);
}

/// A rule across the line: width times the character.
inline std::string rule(int width, char character = '-') {
    detail::check_width(width);
    return std::string(static_cast<std::size_t>(width), character);
}

}  // namespace quenda

#endif  // QUENDA_LAYOUT_HPP
