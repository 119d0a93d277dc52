// A black-and-white picture as a PNG: one bit a dot, written row by row with
// zlib's fastest level (a thermal printer has no grey, and a page of dots
// compresses well at any level).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quenda::vprinter {

class MonoPngEncoder {
public:
    // A picture of width x height dots, its PNG bytes appended to *png.
    MonoPngEncoder(int width, int height, std::vector<uint8_t>* png);
    ~MonoPngEncoder();
    MonoPngEncoder(const MonoPngEncoder&) = delete;
    MonoPngEncoder& operator=(const MonoPngEncoder&) = delete;

    // One row as PNG packs it: (width + 7) / 8 bytes, the leftmost dot in
    // the top bit, 0 black and 1 white. False (see error()) once it failed.
    bool write_row(const uint8_t* row);
    // After the last row: ends the file.
    bool finish();
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quenda::vprinter
