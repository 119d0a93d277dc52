#include "page_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "barcode_symbol.h"
#include "glyph_cache.h"
#include "letter_font.h"
#include "symbol_cache.h"
#include "symbol_dots.h"

namespace quenda::vprinter {
namespace {

constexpr double kBaseline = 19.0;              // from the top of the line
constexpr int kPageMargin = 12;                 // blank dots above and below
constexpr int kBarcodeGap = 6;                  // blank dots around a barcode
constexpr int kMaxPictureHeight = 32767;        // cairo's tallest image surface
constexpr int kBandRows = 256;                  // drawn at a time (more when one item is taller)
constexpr int kRowBytes = kPaperWidthDots / 8;  // 576 dots: whole bytes
static_assert(kPaperEdgeDots == 8, "each edge is one byte of a PNG row");
constexpr int kUnderlineDrop = 2;     // from the baseline down to the underline
constexpr int kGraphicDots = 16;      // a graphic column's height, its top dot in bit 15
constexpr int kGraphicBottomGap = 2;  // blank dots below a graphic, in its line
// The framed message drawn in place of a barcode that is not printed: from
// the margin to the paper's edge, but never narrower than half the paper,
// its letters wrapped to fit inside.
constexpr int kMessageIndent = 6;
constexpr int kMessageDrop = 4;  // below the line's baseline
constexpr int kMessageNarrowest = kPaperWidthDots / 2;
constexpr TextStyle kMessageStyle{.condensed = true};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Where a band is drawn: cairo for shapes; letters are placed from the
// glyph cache once cairo is done with the band.
struct PlacedGlyph {
    const GlyphDots* glyph;
    int x, y;
};
struct Canvas {
    cairo_t* cr;
    GlyphCache& glyphs;
    std::vector<PlacedGlyph>& placed;
};

// The letters on the grid of the style, each where its letter's cell begins.
void draw_letters(Canvas& c, const std::u32string& letters, double x, double baseline, const TextStyle& style,
                  int letter_width) {
    for (size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == U' ') continue;
        c.placed.push_back({&c.glyphs.glyph(style, letter_width, letters[i]),
                            static_cast<int>(std::lround(x + static_cast<double>(i) * letter_width)),
                            static_cast<int>(std::lround(baseline))});
    }
}

void draw_text_line(Canvas& c, const TextLine& line, double top) {
    cairo_t* cr = c.cr;
    for (const LineRun& r : line.runs) {
        if (const auto* t = std::get_if<TextRun>(&r)) {
            const int w = t->style.letter_width();
            draw_letters(c, t->letters, t->x, top + kBaseline, t->style, w);
            if (t->style.underline) {
                const double thickness = t->style.underline == 2 ? 2 : 1;
                cairo_rectangle(cr, t->x, top + kBaseline + kUnderlineDrop,
                                static_cast<double>(w) * t->letters.size(), thickness);
                cairo_fill(cr);
            }
        } else {
            const auto& g = std::get<GraphicRun>(r);
            const double graphic_top = top + kLineHeightDots - kGraphicDots - kGraphicBottomGap;
            for (size_t col = 0; col < g.columns.size(); ++col)
                for (int dot = 0; dot < kGraphicDots; ++dot)
                    if (g.columns[col] & (1u << (kGraphicDots - 1 - dot)))
                        cairo_rectangle(cr, g.x + static_cast<double>(col), graphic_top + dot, 1, 1);
            cairo_fill(cr);
        }
    }
}

struct PreparedItem {
    PageItem item;
    std::shared_ptr<const EncodedBarcode> barcode;  // for barcodes
    std::shared_ptr<const GlyphDots> bars;          // a drawn barcode's
    std::vector<std::u32string> message;            // for a barcode not printed: the lines of its box
    int height = kLineHeightDots;
};

bool text_above(const Barcode& b) {
    return b.symbology != Symbology::pdf417 &&
           (b.layout.text_position == HumanReadable::above || b.layout.text_position == HumanReadable::both);
}
bool text_below(const Barcode& b) {
    return b.symbology != Symbology::pdf417 &&
           (b.layout.text_position == HumanReadable::below || b.layout.text_position == HumanReadable::both);
}

int message_left(const Barcode& b) {
    return std::min(b.layout.margin_dots, kPaperWidthDots - kMessageNarrowest);
}
int message_height(size_t lines) { return static_cast<int>(lines + 1) * kLineHeightDots; }

// The text at word breaks (a word longer than a line broken where it must)
// into lines of at most `letters`.
std::vector<std::u32string> wrap(const std::string& text, size_t letters) {
    std::vector<std::u32string> lines(1);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::u32string word(text.begin() + static_cast<std::ptrdiff_t>(at),
                            text.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
        while (!word.empty()) {
            std::u32string& line = lines.back();
            const size_t room = letters - std::min(letters, line.size() + (line.empty() ? 0 : 1));
            if (word.size() <= room || (line.empty() && room > 0)) {
                if (!line.empty()) line += U' ';
                const size_t taken = std::min(room, word.size());
                line += word.substr(0, taken);
                word.erase(0, taken);
            }
            if (!word.empty()) lines.emplace_back();
        }
    }
    return lines;
}

PreparedItem prepare(PageItem&& item, SymbolCache& symbols, SymbolDotsCache& symbol_dots) {
    PreparedItem p{std::move(item), {}, {}, {}, kLineHeightDots};
    if (const auto* b = std::get_if<Barcode>(&p.item)) {
        p.barcode = symbols.get(*b);
        if (!p.barcode->drawn()) {
            const int inside = kPaperWidthDots - message_left(*b) - 2 * kMessageIndent;
            p.message = wrap(std::string(symbology_name(b->symbology)) + " " + barcode_note(*b, *p.barcode),
                             static_cast<size_t>(inside / kMessageStyle.letter_width()));
            p.height = 2 * kBarcodeGap + message_height(p.message.size());
            return p;
        }
        p.bars = symbol_dots.dots(p.barcode);
        p.height = 2 * kBarcodeGap + static_cast<int>(p.barcode->height + 0.999) +
                   (text_above(*b) ? kLineHeightDots : 0) + (text_below(*b) ? kLineHeightDots : 0);
    }
    return p;
}

// Centred under or over the bars, kept on the paper.
void draw_human_readable(Canvas& c, const Barcode& b, const EncodedBarcode& e, double left, double top) {
    TextStyle style;
    style.condensed = b.layout.text_condensed;
    const int w = style.letter_width();
    std::u32string letters;
    for (unsigned char c : e.human_readable) letters.push_back(c);  // zint's text is ASCII here
    const double width = static_cast<double>(w) * letters.size();
    const double x = left + e.quiet + (e.bars_width - width) / 2;
    draw_letters(c, letters, std::max(0.0, std::min(x, kPaperWidthDots - width)), top + kBaseline, style, w);
}

void draw_message(Canvas& c, const Barcode& b, const std::vector<std::u32string>& lines, double top) {
    const double left = message_left(b);
    cairo_set_line_width(c.cr, 2);
    cairo_rectangle(c.cr, left + 1, top + 1, kPaperWidthDots - left - 2, message_height(lines.size()) - 2);
    cairo_stroke(c.cr);
    for (size_t i = 0; i < lines.size(); ++i)
        draw_letters(c, lines[i], left + kMessageIndent,
                     top + kBaseline + kMessageDrop + static_cast<double>(i) * kLineHeightDots, kMessageStyle,
                     kMessageStyle.letter_width());
}

void draw_barcode(Canvas& c, const PreparedItem& p, const Barcode& b, double top) {
    const EncodedBarcode& e = *p.barcode;
    const double left = b.layout.margin_dots;
    double y = top + kBarcodeGap;
    if (!e.drawn()) return draw_message(c, b, p.message, y);
    if (text_above(b)) {
        draw_human_readable(c, b, e, left, y);
        y += kLineHeightDots;
    }
    c.placed.push_back({p.bars.get(), static_cast<int>(left), static_cast<int>(y)});
    y += static_cast<int>(e.height + 0.999);
    if (text_below(b)) draw_human_readable(c, b, e, left, y);
}

}  // namespace

namespace {

// Eight dots of a cairo A8 row (0 or 255: nothing is anti-aliased), the
// leftmost first, as one byte with the leftmost dot in the low bit: the top
// bit of each byte gathered by one multiplication.
uint8_t gather_dots(const unsigned char* dots) {
    uint64_t x;
    std::memcpy(&x, dots, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return static_cast<uint8_t>(((x & 0x8080808080808080ULL) * 0x0002040810204081ULL) >> 56);
}

// True when a row of the print area (A8) has no dot.
bool blank_dots(const unsigned char* dots) {
    uint64_t any = 0;
    for (int i = 0; i < kPaperWidthDots; i += 8) {
        uint64_t x;
        std::memcpy(&x, dots + i, sizeof x);
        any |= x;
    }
    return any == 0;
}

// Such a byte as PNG packs it: the leftmost dot in the high bit, 0 black.
constexpr std::array<uint8_t, 256> build_png_bits() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int v = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1 << bit)) v |= 0x80 >> bit;
        t[b] = static_cast<uint8_t>(~v);
    }
    return t;
}
constexpr std::array<uint8_t, 256> kPngBits = build_png_bits();

void draw_item(Canvas& c, const PreparedItem& p, double top) {
    if (const auto* line = std::get_if<TextLine>(&p.item))
        draw_text_line(c, *line, top);
    else
        draw_barcode(c, p, std::get<Barcode>(p.item), top);
}

// A row of the picture: its edges (a dot on every other row, the outermost
// columns), then the print area's bytes, which the caller fills.
class PictureRow {
public:
    uint8_t* paper() { return bytes_.data() + 1; }
    void blank() { std::fill(bytes_.begin() + 1, bytes_.end() - 1, 0xFF); }
    void write(std::vector<uint8_t>& rows) {
        const bool dotted = (row_++ % 2) == 0;
        bytes_.front() = dotted ? 0x7F : 0xFF;  // the leftmost dot black
        bytes_.back() = dotted ? 0xFE : 0xFF;   // the rightmost
        rows.insert(rows.end(), bytes_.begin(), bytes_.end());
    }
    // The cut's line across the whole picture, edges included.
    void write_cut(std::vector<uint8_t>& rows, PageEnd end) {
        for (size_t i = 0; i < bytes_.size(); ++i)
            bytes_[i] = end == PageEnd::full_cut || i % 2 ? 0x00 : 0xFF;
        rows.insert(rows.end(), bytes_.begin(), bytes_.end());
        ++row_;
    }
    static constexpr size_t kBytes = kRowBytes + 2;

private:
    std::array<uint8_t, kBytes> bytes_;
    int row_ = 0;
};

bool is_cut(std::optional<PageEnd> end) { return end == PageEnd::full_cut || end == PageEnd::partial_cut; }

// Draws the items of one picture band by band into an 8-bit surface (every
// dot 0 or 255: nothing is anti-aliased) and packs its rows, one bit a dot.
std::vector<uint8_t> draw_picture(const std::vector<PreparedItem>& items, int height,
                                  std::optional<PageEnd> end, GlyphCache& glyphs) {
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(height) * PictureRow::kBytes);
    PictureRow row;
    row.blank();
    for (int y = 0; y < kPageMargin; ++y) row.write(rows);
    std::vector<PlacedGlyph> placed;
    for (size_t first = 0; first < items.size();) {
        size_t last = first;
        int band = 0;
        while (last < items.size() && (band == 0 || band + items[last].height <= kBandRows))
            band += items[last++].height;
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_image_surface_create(CAIRO_FORMAT_A8, kPaperWidthDots, band));
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        prepare_letter_drawing(cr.get());
        Canvas canvas{cr.get(), glyphs, placed};
        double top = 0;
        for (size_t i = first; i < last; ++i) {
            draw_item(canvas, items[i], top);
            top += items[i].height;
        }
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        if (data) {
            const DotCanvas dots{data, kPaperWidthDots, band, stride};
            for (const PlacedGlyph& g : placed) put_glyph(dots, *g.glyph, g.x, g.y);
        }
        placed.clear();
        for (int y = 0; data && y < band; ++y) {
            const unsigned char* dots = data + y * stride;
            if (blank_dots(dots)) {
                row.blank();  // most rows of a receipt: no dot gathered
            } else {
                uint8_t* paper = row.paper();
                for (int i = 0; i < kRowBytes; ++i) paper[i] = kPngBits[gather_dots(dots + 8 * i)];
            }
            row.write(rows);
        }
        first = last;
    }
    row.blank();
    const int cut_rows = is_cut(end) ? kCutLineDots : 0;
    for (int y = 0; y < kPageMargin - cut_rows; ++y) row.write(rows);
    for (int y = 0; y < cut_rows; ++y) row.write_cut(rows, *end);
    return rows;
}

// "page-001.png" for the first picture of a page, "page-001-2.png" for the next.
std::string continuation_name(const std::string& file, int picture) {
    if (picture == 1) return file;
    const size_t dot = file.rfind('.');
    return file.substr(0, dot) + "-" + std::to_string(picture) + file.substr(dot);
}

// The picture in progress of one kind of page.
struct PictureInProgress {
    std::vector<PreparedItem> items;
    int height = 2 * kPageMargin;
    int picture = 1;
};

}  // namespace

struct PageRenderer::Impl {
    explicit Impl(PictureSink sink) : encoder(std::move(sink)) {}

    std::array<PictureInProgress, 2> pages;  // receipt, document
    SymbolCache own_symbols;
    SymbolCache* symbols = &own_symbols;
    SymbolDotsCache symbol_dots;
    PictureEncoder encoder;

    // end: set for the page's last picture.
    void flush(PictureInProgress& p, PageKind kind, const std::string& page_file,
               std::optional<PageEnd> end) {
        // Drawn on an encoder thread, so that the next pages are laid out meanwhile.
        DrawPicture draw = [name = continuation_name(page_file, p.picture++), items = std::move(p.items),
                            height = p.height, end](GlyphCache& glyphs) {
            return PackedPicture{name, kPictureWidthDots, height, draw_picture(items, height, end, glyphs)};
        };
        p.items.clear();
        p.height = 2 * kPageMargin;
        encoder.add(kind, std::move(draw), end.has_value());
    }
};

PageRenderer::PageRenderer(PictureSink sink) : impl_(std::make_unique<Impl>(std::move(sink))) {}

PageRenderer::~PageRenderer() = default;

void PageRenderer::add(PagePiece&& piece) {
    PictureInProgress& p = impl_->pages[piece.kind == PageKind::document ? 1 : 0];
    const std::string file = page_file_name(piece.kind, piece.number);
    for (PageItem& item : piece.items) {
        PreparedItem prepared = prepare(std::move(item), *impl_->symbols, impl_->symbol_dots);
        if (!p.items.empty() && p.height + prepared.height > kMaxPictureHeight)
            impl_->flush(p, piece.kind, file, std::nullopt);
        p.height += prepared.height;
        p.items.push_back(std::move(prepared));
    }
    if (!piece.end) return;
    if (p.items.empty())
        impl_->encoder.add(piece.kind, std::nullopt, true);
    else
        impl_->flush(p, piece.kind, file, piece.end);
    p = PictureInProgress{};
}

void PageRenderer::share_symbols(SymbolCache& symbols) { impl_->symbols = &symbols; }

std::vector<WrittenPage> PageRenderer::wait() { return impl_->encoder.wait(); }

}  // namespace quenda::vprinter
