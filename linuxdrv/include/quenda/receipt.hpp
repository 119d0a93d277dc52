// quenda/receipt.hpp: a receipt built line by line and printed in one go.
#ifndef QUENDA_RECEIPT_HPP
#define QUENDA_RECEIPT_HPP

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.hpp"
#include "enums.hpp"
#include "layout.hpp"
#include "printer.hpp"

namespace quenda {

/// A receipt: text laid out to the width of its letters on the 80 mm paper,
/// barcodes and the cut, kept in order until print(). Texts are UTF-8,
/// converted when added, so a letter the code page lacks is refused (or
/// transliterated) there and then.
///
///     quenda::Receipt receipt;
///     receipt.center("MERCADO QUENDA", {quenda::LetterType::normal, quenda::Style::expanded})
///            .left_right("Café", "2,50")
///            .barcode(quenda::Symbology::code128, "0001")
///            .cut();
///     receipt.print(printer);
class Receipt {
public:
    explicit Receipt(Unmappable unmappable = Unmappable::raise) : unmappable_(unmappable) {}

    /// Text wrapped to the line, placed left, centred or right.
    Receipt& text(std::string_view utf8, Format format = {}, Align where = Align::left) {
        return add_lines(align(encoded(utf8), width(format), where), format);
    }
    Receipt& center(std::string_view utf8, Format format = {}) { return text(utf8, format, Align::center); }
    Receipt& right(std::string_view utf8, Format format = {}) { return text(utf8, format, Align::right); }
    /// A left and a right text on one line, with spaces or a fill between ("Café ..... 2,50").
    Receipt& left_right(std::string_view left, std::string_view right, Format format = {}, char fill = ' ') {
        return add_lines(quenda::left_right(encoded(left), encoded(right), width(format), fill), format);
    }
    /// A row of a table: each cell in its column, one space apart.
    Receipt& row(std::span<const std::string_view> cells, std::span<const Column> layout,
                 Format format = {}) {
        std::vector<std::string> bytes;
        for (const std::string_view cell : cells) bytes.push_back(encoded(cell));
        const std::vector<std::string_view> views(bytes.begin(), bytes.end());
        return add_lines(columns(views, layout, width(format)), format);
    }
    Receipt& row(std::initializer_list<std::string_view> cells, std::initializer_list<Column> layout,
                 Format format = {}) {
        return row(std::span(cells.begin(), cells.size()), std::span(layout.begin(), layout.size()), format);
    }
    /// A rule across the line.
    Receipt& rule(char character = '-', Format format = {}) {
        return add_lines({quenda::rule(width(format), character)}, format);
    }
    /// Empty lines.
    Receipt& feed(int lines = 1) {
        return add_lines(std::vector<std::string>(static_cast<std::size_t>(lines > 0 ? lines : 0)), {});
    }
    /// A linear barcode, its layout set first.
    Receipt& barcode(Symbology symbology, std::string_view code, const BarcodeLayout& layout = {}) {
        Piece& piece = pieces_.emplace_back(Piece::Kind::barcode);
        piece.symbology = symbology;
        piece.code = code;
        piece.layout = layout;
        return *this;
    }
    Receipt& pdf417(std::string_view code, const Pdf417& symbol = {}) {
        Piece& piece = pieces_.emplace_back(Piece::Kind::pdf417);
        piece.code = code;
        piece.symbol = symbol;
        return *this;
    }
    Receipt& cut(CutMode mode = CutMode::partial) {
        pieces_.emplace_back(Piece::Kind::cut).cut_mode = mode;
        return *this;
    }

    /// Prints it all in order: one FormatTX per text added. With a printer in
    /// Errors::return_codes, stops at the first call that fails and returns it.
    Result print(Printer& printer) const {
        for (const Piece& piece : pieces_) {
            if (Result result = print_piece(printer, piece); !result) return result;
        }
        return {};
    }

    /// The text lines as laid out, in UTF-8, for a preview.
    std::vector<std::string> lines() const {
        std::vector<std::string> shown;
        for (const Piece& piece : pieces_) {
            for (const std::string& line : piece.lines) shown.push_back(decode(line));
        }
        return shown;
    }

private:
    // One thing to print; only the fields of its kind are used. (A plain struct
    // rather than a std::variant, on which GCC's -Wmaybe-uninitialized errs at -O2.)
    struct Piece {
        enum class Kind { text, barcode, pdf417, cut };
        explicit Piece(Kind of) : kind(of) {}
        Kind kind;
        std::vector<std::string> lines{};  // text: in the code page
        Format format{};
        Symbology symbology{};  // barcode
        std::string code{};     // barcode, pdf417
        BarcodeLayout layout{};
        Pdf417 symbol{};
        CutMode cut_mode = CutMode::partial;
    };

    static int width(Format format) {
        return characters_per_line(format.letters, has(format.style, Style::expanded));
    }
    std::string encoded(std::string_view utf8) const { return encode(utf8, unmappable_).bytes; }

    Receipt& add_lines(std::vector<std::string> lines, Format format) {
        Piece& piece = pieces_.emplace_back(Piece::Kind::text);
        piece.lines = std::move(lines);
        piece.format = format;
        return *this;
    }

    static Result print_piece(Printer& printer, const Piece& piece) {
        switch (piece.kind) {
            case Piece::Kind::text: {
                std::string bytes;
                for (const std::string& line : piece.lines) bytes += line + '\n';
                if (bytes.empty()) return {};
                return printer.format_tx(Encoded{std::move(bytes), {}}, piece.format);
            }
            case Piece::Kind::barcode:
                if (Result configured = printer.configure_barcode(piece.layout); !configured)
                    return configured;
                return printer.print_barcode(piece.symbology, piece.code);
            case Piece::Kind::pdf417: return printer.print_pdf417_barcode(piece.code, piece.symbol);
            case Piece::Kind::cut: break;
        }
        return printer.cut_paper(piece.cut_mode);
    }

    Unmappable unmappable_;
    std::vector<Piece> pieces_;
};

}  // namespace quenda

#endif  // QUENDA_RECEIPT_HPP
