// A black-and-white picture as a PNG: one bit a dot, written row by row with
// zlib's fastest level (a thermal printer has no grey, and a page of dots
// compresses well at any level).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quenda::vprinter {

// Memory for libpng and zlib kept from one picture to the next: every picture
// asks for the same few blocks (zlib's window and hash chains, some 260 KiB),
// and handed back to the malloc arena of a thread of its own they are given
// back to the kernel at each picture's end, their pages faulted in again for
// the next. For one thread at a time; it outlives the encoders that use it.
class PngMemory {
public:
    PngMemory() { kept_.reserve(kKept); }
    ~PngMemory();
    PngMemory(const PngMemory&) = delete;
    PngMemory& operator=(const PngMemory&) = delete;

    void* take(size_t size);  // null when there is no memory
    void give_back(void* block);

private:
    static constexpr size_t kKept = 16;
    std::vector<void*> kept_;  // blocks given back, each with its size before it
};

class MonoPngEncoder {
public:
    // A picture of width x height dots, its PNG bytes appended to *png;
    // libpng's memory from *memory when given.
    MonoPngEncoder(int width, int height, std::vector<uint8_t>* png, PngMemory* memory = nullptr);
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
