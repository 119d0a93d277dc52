#include "command_decoder.h"

#include <algorithm>

namespace quenda::vprinter {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t GS = 0x1D;

bool is_text_byte(uint8_t b) { return (b >= 0x20 && b <= 0x7E) || b >= 0x80; }

std::vector<CommandEntry> build_table() {
    using P = Payload;
    using C = CommandId;
    std::vector<CommandEntry> t = {
        {{0x0A}, 1, P::none, C::line_feed, {}},
        {{0x0D}, 1, P::none, C::carriage_return, {}},
        {{0x03}, 1, P::none, C::end_of_job, {}},
        {{0x12}, 1, P::none, C::normal_letters, {}},
        {{0x05, 0x00}, 2, P::none, C::status_request, {}},
        {{ESC, 0x57}, 2, P::one_byte, C::expanded, {}},
        {{ESC, 0x0F}, 2, P::one_byte, C::condensed, {}},
        {{ESC, 0x34}, 2, P::none, C::italic_on, {}},
        {{ESC, 0x35}, 2, P::none, C::italic_off, {}},
        {{ESC, 0x2D}, 2, P::one_byte, C::underline, {}},
        {{ESC, 0x45}, 2, P::none, C::emphasized_on, {}},
        {{ESC, 0x46}, 2, P::none, C::emphasized_off, {}},
        {{ESC, 0x6D}, 2, P::none, C::partial_cut, {}},
        {{ESC, 0x77}, 2, P::none, C::full_cut, {}},
        {{ESC, 0x43}, 2, P::one_byte, C::lines_per_slip, {}},
        {{ESC, 0x2E}, 2, P::one_byte, C::long_slip, {}},
        {{ESC, 0x70}, 2, P::one_byte, C::presenter_enable, {}},
        {{ESC, 0x73}, 2, P::one_byte, C::presenter_timeout, {}},
        {{ESC, 0x7E, 0x31}, 3, P::optional_zero, C::document_mode_on, {}},
        {{ESC, 0x7E, 0x30}, 3, P::none, C::document_mode_off, {}},
        {{ESC, 0x62}, 2, P::one_byte, C::drawer_mode, {}},
        {{ESC, 0x4C}, 2, P::none, C::presenter_mode_on, {}},
        {{ESC, 0x4D}, 2, P::none, C::presenter_mode_off, {}},
        {{ESC, 0x5E}, 2, P::graphic, C::graphic, {}},
        {{GS, 0x68}, 2, P::one_byte, C::barcode_height, {}},
        {{GS, 0x77}, 2, P::one_byte, C::barcode_module_width, {}},
        {{GS, 0x48}, 2, P::one_byte, C::barcode_text_position, {}},
        {{GS, 0x66}, 2, P::one_byte, C::barcode_text_font, {}},
        {{GS, 0x6B, 0x84}, 3, P::two_bytes, C::barcode_margin, {}},
        {{GS, 0x6B, 0x80}, 3, P::pdf417_block, C::pdf417, Symbology::pdf417},
    };
    const struct {
        uint8_t m;
        Symbology s;
    } terminated[] = {
        {0x00, Symbology::upc_a},   {0x01, Symbology::upc_e},  {0x02, Symbology::ean13},
        {0x03, Symbology::ean8},    {0x04, Symbology::code39}, {0x05, Symbology::itf},
        {0x06, Symbology::codabar}, {0x15, Symbology::isbn},   {0x16, Symbology::msi},
        {0x17, Symbology::plessey},
    };
    for (const auto& e : terminated)
        t.push_back({{GS, 0x6B, e.m}, 3, P::zero_terminated, C::barcode_terminated, e.s});
    t.push_back({{GS, 0x6B, 0x48}, 3, P::counted, C::barcode_counted, Symbology::code93});
    t.push_back({{GS, 0x6B, 0x49}, 3, P::counted, C::barcode_counted, Symbology::code128});
    return t;
}

}  // namespace

const std::vector<CommandEntry>& command_table() {
    static const std::vector<CommandEntry> table = build_table();
    return table;
}

void CommandDecoder::feed(const uint8_t* bytes, size_t count, const Sink& sink) {
    for (size_t i = 0; i < count; ++i) take(bytes[i], sink);
    flush_text(sink);
}

void CommandDecoder::finish(const Sink& sink) {
    flush_text(sink);
    optional_zero_ = false;
    if (!pending_.empty()) {
        Command c;
        c.id = CommandId::incomplete;
        c.bytes = std::move(pending_);
        pending_.clear();
        entry_ = nullptr;
        sink(c);
    }
}

void CommandDecoder::flush_text(const Sink& sink) {
    if (text_.empty()) return;
    Command c;
    c.id = CommandId::text;
    c.bytes = std::move(text_);
    text_.clear();
    sink(c);
}

bool CommandDecoder::payload_complete() const {
    const size_t have = pending_.size() - entry_->prefix_length;
    const uint8_t* p = pending_.data() + entry_->prefix_length;
    switch (entry_->payload) {
        case Payload::none:
        case Payload::optional_zero: return true;
        case Payload::one_byte: return have == 1;
        case Payload::two_bytes: return have == 2;
        case Payload::zero_terminated: return have > 0 && p[have - 1] == 0x00;
        case Payload::counted: return have > 0 && have == 1 + size_t{p[0]};
        case Payload::graphic: return have >= 2 && have == 2 + 2 * (size_t{p[0]} + 256 * size_t{p[1]});
        case Payload::pdf417_block: return have >= 6 && have == 6 + size_t{p[4]} + 256 * size_t{p[5]};
    }
    return false;
}

void CommandDecoder::take(uint8_t byte, const Sink& sink) {
    if (optional_zero_) {
        optional_zero_ = false;
        if (byte == 0x00) {
            flush_text(sink);
            Command c;
            c.id = CommandId::document_print_zero;
            c.bytes = {byte};
            sink(c);
            return;
        }
    }
    if (entry_ == nullptr && pending_.empty() && is_text_byte(byte)) {
        text_.push_back(byte);
        return;
    }
    flush_text(sink);
    pending_.push_back(byte);

    if (entry_ == nullptr) {
        bool longer_possible = false;
        for (const CommandEntry& s : command_table()) {
            if (s.prefix_length < pending_.size()) continue;
            if (!std::equal(pending_.begin(), pending_.end(), s.prefix)) continue;
            if (s.prefix_length == pending_.size())
                entry_ = &s;
            else
                longer_possible = true;
        }
        if (entry_ == nullptr) {
            if (longer_possible) return;
            // No command starts this way. An ESC or GS sequence is dropped
            // whole; a lone control byte is dropped alone and what followed
            // it is read afresh.
            Command c;
            c.id = CommandId::unknown;
            std::vector<uint8_t> rest;
            if (pending_[0] == ESC || pending_[0] == GS) {
                c.bytes = std::move(pending_);
            } else {
                c.bytes = {pending_[0]};
                rest.assign(pending_.begin() + 1, pending_.end());
            }
            pending_.clear();
            sink(c);
            for (uint8_t b : rest) take(b, sink);
            return;
        }
    }

    if (entry_->payload == Payload::zero_terminated &&
        pending_.size() - entry_->prefix_length > kMaxTerminatedBarcodeData && pending_.back() != 0x00) {
        Command c;
        c.id = CommandId::overlong;
        c.bytes = std::move(pending_);
        c.entry = entry_;
        pending_.clear();
        entry_ = nullptr;
        sink(c);
        return;
    }
    if (!payload_complete()) return;

    Command c;
    c.id = entry_->id;
    c.bytes = std::move(pending_);
    c.entry = entry_;
    pending_.clear();
    optional_zero_ = entry_->payload == Payload::optional_zero;
    entry_ = nullptr;
    sink(c);
}

}  // namespace quenda::vprinter
