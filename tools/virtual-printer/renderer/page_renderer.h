// Turns laid-out pages into black-and-white PNG pictures of the paper, 576
// dots (pixels) of print area between two thin edges, with cairo for letters
// and zint for the bars of every barcode.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "page_model.h"

namespace quenda::vprinter {

// A picture is the print area with a blank margin of kPaperEdgeDots on each
// side whose outer column, dotted, marks the paper's edge. A cut ends the
// last picture of its page with a line across it: solid for a full cut,
// dashed for a partial one.
inline constexpr int kPaperEdgeDots = 8;
inline constexpr int kPictureWidthDots = kPaperWidthDots + 2 * kPaperEdgeDots;
inline constexpr int kCutLineDots = 2;  // the last rows of the picture

// Takes one finished picture: the file name it goes under and its PNG bytes.
// False, with the reason, when it could not be kept.
using PictureSink =
    std::function<bool(const std::string& file_name, std::span<const uint8_t> png, std::string* error)>;

// Draws pages as they are printed, piece by piece. A page taller than one
// picture can be (32767 dots, some 1300 lines) goes on in page-001-2.png,
// page-001-3.png, ...; each picture is drawn in bands of a few hundred dot
// rows and handed to the sink as soon as it is full or its page ends, and
// nothing of it is kept. A receipt and a document may be in progress at once.
class PageRenderer {
public:
    explicit PageRenderer(PictureSink sink);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Adds a piece of a page. On the page's last piece, *page_files (when not
    // null) becomes the names of all the page's pictures, in order.
    bool add(PagePiece&& piece, std::vector<std::string>* page_files, std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quenda::vprinter
