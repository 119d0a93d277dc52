// quenda/enums.hpp: the numbers of the library's arguments, named.
#ifndef QUENDA_ENUMS_HPP
#define QUENDA_ENUMS_HPP

namespace quenda {

/// FormatTX's letter types; elite prints as normal.
enum class LetterType : short { condensed = 0, normal = 1, elite = 2 };

/// FormatTX's styles, combined with |.
enum class Style : unsigned {
    none = 0,
    italic = 1u << 0,
    underlined = 1u << 1,
    expanded = 1u << 2,  ///< double width: half the characters on a line
    emphasized = 1u << 3,
};
constexpr Style operator|(Style a, Style b) {
    return Style(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
/// True when every style of b is in a.
constexpr bool has(Style a, Style b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) == static_cast<unsigned>(b);
}

/// The letters and styles of a text.
struct Format {
    LetterType letters = LetterType::normal;
    Style style = Style::none;
    bool operator==(const Format&) const = default;
};

enum class CutMode { partial = 0, full = 1 };
enum class PrinterModel { thermal = 0, dot_matrix = 1 };
enum class BarWidth { thin = 0, medium = 1, thick = 2 };
/// Where a barcode's human-readable text goes.
enum class TextPosition { none = 0, above = 1, below = 2, both = 3 };
enum class BarcodeFont { normal = 0, condensed = 1 };

/// The twelve linear barcodes, numbered as the printer's barcode command numbers them.
enum class Symbology {
    upca = 0x00,
    upce = 0x01,
    ean13 = 0x02,
    ean8 = 0x03,
    code39 = 0x04,
    itf = 0x05,
    codabar = 0x06,
    code93 = 0x48,
    code128 = 0x49,
    isbn = 0x15,
    msi = 0x16,
    plessey = 0x17,
};

/// ConfigureBarcode's settings for the barcodes that follow.
struct BarcodeLayout {
    int height = 80;  ///< dots, 1 to 255
    BarWidth width = BarWidth::medium;
    TextPosition text = TextPosition::below;
    BarcodeFont font = BarcodeFont::normal;
    int margin = 0;  ///< dots, 0 to 575
    bool operator==(const BarcodeLayout&) const = default;
};

/// A PDF417 symbol's numbers.
struct Pdf417 {
    int ecc = 2;      ///< error correction, 0 to 8
    int height = 3;   ///< 1 to 8
    int width = 2;    ///< 1 to 4
    int columns = 0;  ///< 0 (the printer chooses) to 30
};

}  // namespace quenda

#endif  // QUENDA_ENUMS_HPP
