/*
 * Cuts a byte stream into commands and hands each to a sink, however the reads were split. The
 * command table is turned at compile time into look-up nodes; take() walks them while a prefix
 * grows, then collects the payload until payload_complete() agrees. Letters gather in text_, by
 * whole stretches where feed() can, and other bytes build up in pending_, which survives between
 * calls. The sink generally gets a view of these buffers, which are emptied when it returns, so it
 * must copy what it wants to keep. finish() reports a command left half received.
 */
#include "command_decoder.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace quenda::vprinter {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t GS = 0x1D;

constexpr bool is_text_byte(uint8_t b) { return (b >= 0x20 && b <= 0x7E) || b >= 0x80; }

using P = Payload;
using C = CommandId;
using S = Symbology;
using R = ValueRule;

// No prefix may equal or begin another, since the later row would overwrite the step of the
// earlier one. A new proper prefix needs kPrefixNodes raised, and the one-byte index in Step
// limits the table to 256 rows.
constexpr CommandEntry kCommands[] = {
    {{0x0A}, 1, P::none, C::line_feed, {}},
    {{0x0D}, 1, P::none, C::carriage_return, {}},
    {{0x03}, 1, P::none, C::end_of_job, {}},
    {{0x12}, 1, P::none, C::normal_letters, {}},
    {{0x05, 0x00}, 2, P::none, C::status_request, {}},
    {{ESC, 0x57}, 2, P::one_byte, C::expanded, {}, R::on_unless_zero},
    {{ESC, 0x0F}, 2, P::one_byte, C::condensed, {}},
    {{ESC, 0x34}, 2, P::none, C::italic_on, {}},
    {{ESC, 0x35}, 2, P::none, C::italic_off, {}},
    {{ESC, 0x2D}, 2, P::one_byte, C::underline, {}, R::underline},
    {{ESC, 0x45}, 2, P::none, C::emphasized_on, {}},
    {{ESC, 0x46}, 2, P::none, C::emphasized_off, {}},
    {{ESC, 0x6D}, 2, P::none, C::partial_cut, {}},
    {{ESC, 0x77}, 2, P::none, C::full_cut, {}},
    {{ESC, 0x43}, 2, P::one_byte, C::lines_per_slip, {}, R::number},
    {{ESC, 0x2E}, 2, P::one_byte, C::long_slip, {}, R::on_unless_zero},
    {{ESC, 0x70}, 2, P::one_byte, C::presenter_enable, {}, R::on_unless_zero},
    {{ESC, 0x73}, 2, P::one_byte, C::presenter_timeout, {}, R::number},
    {{ESC, 0x7E, 0x31}, 3, P::optional_zero, C::document_mode_on, {}},
    {{ESC, 0x7E, 0x30}, 3, P::none, C::document_mode_off, {}},
    {{ESC, 0x62}, 2, P::one_byte, C::drawer_mode, {}, R::on_unless_zero},
    {{ESC, 0x4C}, 2, P::none, C::presenter_mode_on, {}},
    {{ESC, 0x4D}, 2, P::none, C::presenter_mode_off, {}},
    {{ESC, 0x5E}, 2, P::graphic, C::graphic, {}},
    {{GS, 0x68}, 2, P::one_byte, C::barcode_height, {}, R::clamped, 1, 255},
    {{GS, 0x77}, 2, P::one_byte, C::barcode_module_width, {}, R::clamped, 2, 4},
    {{GS, 0x48}, 2, P::one_byte, C::barcode_text_position, {}, R::choice, 0, 3},
    {{GS, 0x66}, 2, P::one_byte, C::barcode_text_font, {}, R::on_if_one},
    {{GS, 0x6B, 0x84}, 3, P::two_bytes, C::barcode_margin, {}, R::clamped, 0, kPaperWidthDots - 1},
    {{GS, 0x6B, 0x80}, 3, P::pdf417_block, C::pdf417, S::pdf417},
    {{GS, 0x6B, 0x00}, 3, P::zero_terminated, C::barcode_terminated, S::upc_a},
    {{GS, 0x6B, 0x01}, 3, P::zero_terminated, C::barcode_terminated, S::upc_e},
    {{GS, 0x6B, 0x02}, 3, P::zero_terminated, C::barcode_terminated, S::ean13},
    {{GS, 0x6B, 0x03}, 3, P::zero_terminated, C::barcode_terminated, S::ean8},
    {{GS, 0x6B, 0x04}, 3, P::zero_terminated, C::barcode_terminated, S::code39},
    {{GS, 0x6B, 0x05}, 3, P::zero_terminated, C::barcode_terminated, S::itf},
    {{GS, 0x6B, 0x06}, 3, P::zero_terminated, C::barcode_terminated, S::codabar},
    {{GS, 0x6B, 0x15}, 3, P::zero_terminated, C::barcode_terminated, S::isbn},
    {{GS, 0x6B, 0x16}, 3, P::zero_terminated, C::barcode_terminated, S::msi},
    {{GS, 0x6B, 0x17}, 3, P::zero_terminated, C::barcode_terminated, S::plessey},
    {{GS, 0x6B, 0x48}, 3, P::counted, C::barcode_counted, S::code93},
    {{GS, 0x6B, 0x49}, 3, P::counted, C::barcode_counted, S::code128},
};

// What one byte means where the bytes before it have led: a letter, a whole
// command's prefix, the start of a longer prefix (the node it leads to), or
// nothing known.
struct Step {
    // Unknown is the default, so cells that neither a row nor a letter fills mean an unknown byte.
    enum Kind : uint8_t { unknown, letter, command, longer };
    Kind kind = unknown;
    uint8_t target = 0;  // the command's index in kCommands, or the next node
};

// One node per proper prefix of a command (none, 05, ESC, ESC 7E, GS, GS 6B),
// each with a step for every byte: a command is found in one look-up a byte.
constexpr size_t kPrefixNodes = 6;
using DispatchTable = std::array<std::array<Step, 256>, kPrefixNodes>;

constexpr DispatchTable build_dispatch() {
    DispatchTable nodes{};
    for (int b = 0; b < 256; ++b)
        if (is_text_byte(static_cast<uint8_t>(b))) nodes[0][b] = {Step::letter, 0};
    // Node 0 is the state between commands; the others are numbered as the rows first need them:
    // 05 gets 1, ESC 2, ESC 7E 3, GS 4 and GS 6B 5.
    size_t used = 1;
    for (size_t e = 0; e < std::size(kCommands); ++e) {
        const CommandEntry& c = kCommands[e];
        size_t node = 0;
        for (size_t i = 0; i + 1 < c.prefix_length; ++i) {
            Step& s = nodes[node][c.prefix[i]];
            if (s.kind != Step::longer) s = {Step::longer, static_cast<uint8_t>(used++)};
            node = s.target;
        }
        nodes[node][c.prefix[c.prefix_length - 1]] = {Step::command, static_cast<uint8_t>(e)};
    }
    // A throw reached during constant evaluation stops the build, so a table and a count that
    // disagree do not compile.
    if (used != kPrefixNodes) throw "kPrefixNodes does not match the command table";
    return nodes;
}

constexpr DispatchTable kDispatch = build_dispatch();

// A one- or two-byte value as the printer takes it.
Parameters read_value(const CommandEntry& e, int v) {
    switch (e.rule) {
        case ValueRule::none: break;
        case ValueRule::on_unless_zero: return Switch{v != 0};
        case ValueRule::on_if_one: return Switch{v == 1};
        case ValueRule::underline:
            // Digits count like the plain values: 00 and '0' are off, 02 and '2' are thick, and
            // every other byte, such as 07, gives weight 1.
            return Underline{static_cast<uint8_t>(v == 0 || v == '0' ? 0 : v == 2 || v == '2' ? 2 : 1)};
        case ValueRule::number: return Number{v, v};
        case ValueRule::clamped: return Number{v, std::clamp(v, e.low, e.high)};
        // A choice out of range falls back to its lowest value, not to the nearest as clamping
        // does: a text position of 7 becomes 0, while a module width of 9 becomes 4.
        case ValueRule::choice: return Number{v, v >= e.low && v <= e.high ? v : e.low};
    }
    return NoParameters{};
}

// The parameters of a whole command (its payload is complete: the decoder
// hands out no other), or of an overlong barcode's bytes so far.
Parameters read_parameters(CommandId id, const CommandEntry* e, std::span<const uint8_t> bytes) {
    if (id == CommandId::unknown) return UnknownBytes{bytes.size() > 1};
    if (e == nullptr || id == CommandId::incomplete) return NoParameters{};
    const std::span<const uint8_t> p = bytes.subspan(e->prefix_length);
    // Ahead of the switch because an overlong barcode has no terminator; the zero-terminated case
    // would cut off its last data byte.
    if (id == CommandId::overlong) return BarcodeData{*e->symbology, p};
    switch (e->payload) {
        case Payload::none:
        case Payload::optional_zero: break;
        case Payload::one_byte: return read_value(*e, p[0]);
        // Low byte first: 2C 01 is 0x012C, or 300.
        case Payload::two_bytes: return read_value(*e, p[0] | p[1] << 8);
        case Payload::zero_terminated: return BarcodeData{*e->symbology, p.first(p.size() - 1)};
        case Payload::counted: return BarcodeData{*e->symbology, p.subspan(1)};
        case Payload::graphic: return GraphicColumns{p.subspan(2)};
        case Payload::pdf417_block:
            return BarcodeData{Symbology::pdf417, p.subspan(6), Pdf417Parameters{p[0], p[1], p[2], p[3]}};
    }
    return NoParameters{};
}

}  // namespace

Command make_command(CommandId id, const CommandEntry* entry, std::span<const uint8_t> bytes) {
    return Command{id, bytes, entry, read_parameters(id, entry, bytes)};
}

void CommandDecoder::feed(const uint8_t* bytes, size_t count, const Sink& sink) {
    for (size_t i = 0; i < count;) {
        // Between commands, a run of letters is taken whole.
        if (entry_ == nullptr && prefix_node_ == 0 && !optional_zero_) {
            // This short cut is barred while optional_zero_ is set: take() has to see the next
            // byte to clear the flag, or in 1B 7E 31 41 00 the late 00 would pass for the optional
            // one.
            size_t end = i;
            while (end < count && kDispatch[0][bytes[end]].kind == Step::letter) ++end;
            if (end > i) {
                text_.insert(text_.end(), bytes + i, bytes + end);
                i = end;
                continue;
            }
        }
        take(bytes[i++], sink);
    }
    // Text is handed out at the end of every feed, so one run may reach the sink in several
    // pieces.
    flush_text(sink);
}

void CommandDecoder::finish(const Sink& sink) {
    flush_text(sink);
    optional_zero_ = false;
    if (!pending_.empty()) emit_pending(CommandId::incomplete, nullptr, sink);
}

void CommandDecoder::flush_text(const Sink& sink) {
    if (text_.empty()) return;
    sink(make_command(CommandId::text, nullptr, text_));
    text_.clear();
}

void CommandDecoder::emit_pending(CommandId id, const CommandEntry* entry, const Sink& sink) {
    // The state is reset before the sink runs, but pending_ is cleared after it, because the
    // command's bytes and parameters point into it.
    entry_ = nullptr;
    prefix_node_ = 0;
    sink(make_command(id, entry, pending_));
    pending_.clear();
}

bool CommandDecoder::payload_complete() const {
    // Asked after each byte, so the exact comparisons cannot be jumped over. The payload alone is
    // counted: 1B 5E 02 00 announces two columns and is complete at 2 + 2 * 2 = 6 bytes, while a
    // count of zero completes the command by itself.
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
        // The 00 is optional only directly after its command; any other byte clears the flag and
        // is then decoded as usual.
        optional_zero_ = false;
        if (byte == 0x00) {
            static constexpr uint8_t kZero[] = {0x00};
            flush_text(sink);
            sink(make_command(CommandId::document_print_zero, nullptr, kZero));
            return;
        }
    }
    if (entry_ == nullptr) {
        const Step step = kDispatch[prefix_node_][byte];
        if (step.kind == Step::letter) {
            text_.push_back(byte);
            return;
        }
        flush_text(sink);
        pending_.push_back(byte);
        if (step.kind == Step::longer) {
            prefix_node_ = step.target;
            return;
        }
        prefix_node_ = 0;
        if (step.kind == Step::unknown) {
            // No command starts this way. An ESC or GS sequence is dropped
            // whole; a lone control byte is dropped alone and what followed
            // it is read afresh.
            if (pending_[0] == ESC || pending_[0] == GS) {
                emit_pending(CommandId::unknown, nullptr, sink);
                return;
            }
            // Copied because emitting clears pending_ and take() fills it again. With 05 41, the
            // 05 is reported as unknown and the 41 becomes the letter A. The recursion ends
            // because the rest is shorter than what was pending.
            const std::vector<uint8_t> rest(pending_.begin() + 1, pending_.end());
            pending_.resize(1);
            emit_pending(CommandId::unknown, nullptr, sink);
            for (uint8_t b : rest) take(b, sink);
            return;
        }
        entry_ = &kCommands[step.target];
    } else {
        pending_.push_back(byte);
    }

    // With the data at its limit, a terminator is still accepted as one more byte; any other byte
    // drops the barcode, and what follows is decoded afresh. This bounds pending_ when no
    // terminator comes.
    if (entry_->payload == Payload::zero_terminated &&
        pending_.size() - entry_->prefix_length > kMaxTerminatedBarcodeData && pending_.back() != 0x00) {
        emit_pending(CommandId::overlong, entry_, sink);
        return;
    }
    if (!payload_complete()) return;
    // Has to be read before emit_pending(), which sets entry_ to null.
    optional_zero_ = entry_->payload == Payload::optional_zero;
    emit_pending(entry_->id, entry_, sink);
}

}  // namespace quenda::vprinter
