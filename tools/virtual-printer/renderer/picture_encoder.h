// Pictures drawn and encoded into PNG files on threads of their own once
// pictures come faster than they are encoded, so that the next pages are laid
// out while these are drawn and compressed (zlib costs the most). Pictures are
// handed to the sink in the order they came; at most a few wait at once and
// the drawing waits for room beyond that, so memory stays bounded however
// fast pages come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyph_cache.h"
#include "page_model.h"

namespace quenda::vprinter {

// Takes one finished picture: the file name it goes under and its PNG bytes.
// False, with the reason, when it could not be kept. Called on the encoder's
// threads (or the one in wait()), one call at a time.
using PictureSink =
    std::function<bool(const std::string& file_name, std::span<const uint8_t> png, std::string* error)>;

// A drawn picture, its rows as PNG packs them: (width + 7) / 8 bytes a row,
// the leftmost dot in the top bit, 0 black and 1 white.
struct PackedPicture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
};

// Draws a picture's rows with the glyphs of the thread that calls it.
using DrawPicture = std::function<PackedPicture(GlyphCache& glyphs)>;

// What became of a page's pictures.
struct WrittenPage {
    std::vector<std::string> files;  // those the sink took, in order
    std::string error;               // why the first that failed did; empty when none
};

class PictureEncoder {
public:
    // Jobs (pictures or page ends) waiting to be drawn, or drawn and waiting for
    // their turn to be written, besides one a thread is drawing.
    static constexpr size_t kMostWaiting = 8;

    explicit PictureEncoder(PictureSink sink);
    // Encodes what is queued, then ends the threads.
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    // Queues a picture (when given) of the page of `kind` in progress, which
    // ends with it when page_ends; waits while kMostWaiting are queued.
    void add(PageKind kind, std::optional<PackedPicture> picture, bool page_ends);
    // The same for a picture still to be drawn: draw is called once, on one
    // of the encoder's threads (or in wait()), never two at once with the
    // same glyphs.
    void add(PageKind kind, DrawPicture draw, bool page_ends);
    // Waits until every picture queued is handed to the sink; the pages that
    // ended since the last call, in the order they ended.
    std::vector<WrittenPage> wait();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quenda::vprinter
