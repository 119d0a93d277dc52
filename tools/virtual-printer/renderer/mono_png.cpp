/*
 * Encodes one-bit rows as PNG through libpng and keeps freed blocks for the next encoder. The
 * constructor writes the header, write_row then takes the rows from top to bottom, and finish
 * writes the end. Impl is both the error and the output pointer given to libpng, so its callbacks
 * reach the same object. After a first failure write_row and finish leave libpng alone and return
 * false.
 */
#include "mono_png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace quenda::vprinter {

// libpng reports errors by longjmp: every call into it is made from a
// function holding no object with a destructor, behind its own setjmp.
struct MonoPngEncoder::Impl {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t>* out = nullptr;
    std::string error;
    bool failed = false;

    // libpng requires that an error handler does not return. The jump lands in whichever of start,
    // row or end is running, and that one returns false.
    static void on_error(png_structp png, png_const_charp message) {
        auto* self = static_cast<Impl*>(png_get_error_ptr(png));
        self->error = message ? message : "PNG encoding failed";
        png_longjmp(png, 1);
    }
    static void on_warning(png_structp, png_const_charp) {}
    static void on_write(png_structp png, png_bytep data, png_size_t length) {
        auto* self = static_cast<Impl*>(png_get_io_ptr(png));
        try {
            self->out->insert(self->out->end(), data, data + length);
        } catch (const std::bad_alloc&) {
            png_error(png, "out of memory");
        }
    }
    static void on_flush(png_structp) {}

    bool start(int width, int height) {
        // Each method sets the jump target anew, because one set in a function that has returned
        // must not be jumped to.
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_write_fn(png, this, on_write, on_flush);
        png_set_compression_level(png, Z_BEST_SPEED);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // filters do not help one-bit rows
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                     PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        return true;
    }
    bool row(const uint8_t* bits) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_row(png, bits);
        return true;
    }
    bool end() {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_end(png, nullptr);
        return true;
    }
};

namespace {

// Each block starts with its size, the block handed out after it.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

png_voidp take_memory(png_structp png, png_alloc_size_t size) {
    return static_cast<PngMemory*>(png_get_mem_ptr(png))->take(size);
}
void give_memory_back(png_structp png, png_voidp block) {
    static_cast<PngMemory*>(png_get_mem_ptr(png))->give_back(block);
}

}  // namespace

// A kept block is reused only for exactly the size it was made for, so the size in its header
// stays true. The header takes a whole maximum alignment, more than the size may need, so that the
// address handed out stays aligned for any type.
void* PngMemory::take(size_t size) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        void* base = *it;
        if (*static_cast<size_t*>(base) != size) continue;
        kept_.erase(it);
        return static_cast<char*>(base) + kBlockHeader;
    }
    // Near SIZE_MAX the sum below would wrap and allocate far too little.
    if (size > SIZE_MAX - kBlockHeader) return nullptr;
    void* base = std::malloc(size + kBlockHeader);
    if (!base) return nullptr;
    *static_cast<size_t*>(base) = size;
    return static_cast<char*>(base) + kBlockHeader;
}

void PngMemory::give_back(void* block) {
    if (!block) return;
    void* base = static_cast<char*>(block) - kBlockHeader;
    // Keeping a block never allocates, so no exception can arise here inside a libpng callback.
    // Once 16 are kept, the next one is freed.
    if (kept_.size() < kKept)
        kept_.push_back(base);  // within the room reserved
    else
        std::free(base);
}

PngMemory::~PngMemory() {
    for (void* base : kept_) std::free(base);
}

MonoPngEncoder::MonoPngEncoder(int width, int height, std::vector<uint8_t>* png, PngMemory* memory)
    : impl_(std::make_unique<Impl>()) {
    impl_->out = png;
    impl_->png = memory ? png_create_write_struct_2(PNG_LIBPNG_VER_STRING, impl_.get(), Impl::on_error,
                                                    Impl::on_warning, memory, take_memory, give_memory_back)
                        : png_create_write_struct(PNG_LIBPNG_VER_STRING, impl_.get(), Impl::on_error,
                                                  Impl::on_warning);
    if (impl_->png) impl_->info = png_create_info_struct(impl_->png);
    if (!impl_->png || !impl_->info) {
        impl_->error = "cannot start a PNG encoder";
        impl_->failed = true;
        return;
    }
    impl_->failed = !impl_->start(width, height);
}

MonoPngEncoder::~MonoPngEncoder() {
    // The constructor may have stopped before either struct existed. Blocks go back through
    // give_memory_back here, which is why the PngMemory must still be alive.
    if (impl_->png) png_destroy_write_struct(&impl_->png, impl_->info ? &impl_->info : nullptr);
}

bool MonoPngEncoder::write_row(const uint8_t* row) {
    if (!impl_->failed) impl_->failed = !impl_->row(row);
    return !impl_->failed;
}

bool MonoPngEncoder::finish() {
    if (!impl_->failed) impl_->failed = !impl_->end();
    return !impl_->failed;
}

const std::string& MonoPngEncoder::error() const { return impl_->error; }

}  // namespace quenda::vprinter
