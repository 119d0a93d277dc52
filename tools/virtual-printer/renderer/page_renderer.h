// Turns laid-out pages into black-and-white PNG pictures of the paper, 576
// dots (pixels) of print area between two thin edges, with cairo for letters
// and zint for the bars of every barcode.
#pragma once

#include <memory>
#include <vector>

#include "page_model.h"
#include "picture_encoder.h"

namespace quenda::vprinter {

class SymbolCache;

// A picture is the print area with a blank margin of kPaperEdgeDots on each
// side whose outer column, dotted, marks the paper's edge. A cut ends the
// last picture of its page with a line across it: solid for a full cut,
// dashed for a partial one.
inline constexpr int kPaperEdgeDots = 8;
inline constexpr int kPictureWidthDots = kPaperWidthDots + 2 * kPaperEdgeDots;
inline constexpr int kCutLineDots = 2;  // the last rows of the picture

// Draws pages as they are printed, piece by piece. A page taller than one
// picture can be (32767 dots, some 1300 lines) goes on in page-001-2.png,
// page-001-3.png, ...; as soon as a picture is full or its page ends, it is
// drawn in bands of a few hundred dot rows, encoded and handed to the sink on
// the encoder's threads (PictureEncoder) while the next pages are laid out;
// nothing of it is kept. A receipt and a document may be in progress at once.
class PageRenderer {
public:
    explicit PageRenderer(PictureSink sink);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // From now on takes the barcodes' symbols from `symbols` (the core's,
    // which encoded them for the transcript), used on add()'s thread only and
    // kept as long as this renderer is, instead of a cache of its own.
    void share_symbols(SymbolCache& symbols);
    // Adds a piece of a page, drawing what it completes.
    void add(PagePiece&& piece);
    // Waits until every picture drawn is handed to the sink; the pages that
    // ended since the last call, in the order they ended.
    std::vector<WrittenPage> wait();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quenda::vprinter
