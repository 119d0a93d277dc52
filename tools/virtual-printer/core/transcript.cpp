/*
 * Writes decoded commands as readable lines. Commands enter through add(), which either holds them
 * until their run ends or has describe_command() word them at once; there a visitor picks the
 * wording by the type of the parameters. Finished lines land in one string, which lines() splits
 * on demand and take_text() hands over. Events and status replies flush what is held first, so the
 * lines stay in the order things happened. A run at the very end of the input shows up only after
 * a flush().
 */
#include "transcript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <utility>
#include <variant>

#include "code_pages.h"
#include "page_model.h"

namespace quenda::vprinter {
namespace {

constexpr size_t kMaxHexShown = 24;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two upper-case hex digits, without a format call for every byte.
void append_hex(std::string& out, uint8_t b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

void append_number(std::string& out, int n) {
    // A 32-bit int needs at most 11 characters, sign included, so to_chars cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

std::string quote_bytes(const uint8_t* bytes, size_t count) {
    std::string out = "\"";
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x20 && b <= 0x7E) {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            append_hex(out, b);
        }
    }
    return out + "\"";
}

// Letters in UTF-8 as they are quoted: a quote or backslash gets a
// backslash. Below 80 every code page is ASCII (copied a stretch at a time),
// and no letter above it is ASCII.
void append_quoted_letters(std::string& out, std::span<const uint8_t> letters, CodePage code_page) {
    const uint8_t* b = letters.data();
    const uint8_t* const end = b + letters.size();
    while (b < end) {
        // Stops at the first byte that needs work: for 41 42 22 the stretch AB is copied in one
        // go, then the quote goes out behind a backslash.
        const uint8_t* plain = b;
        while (plain < end && *plain < 0x80 && *plain != '"' && *plain != '\\') ++plain;
        out.append(reinterpret_cast<const char*>(b), static_cast<size_t>(plain - b));
        if (plain == end) break;
        if (*plain >= 0x80) {
            append_utf8(out, decode_byte(code_page, *plain));
        } else {
            out += '\\';
            out += static_cast<char>(*plain);
        }
        b = plain + 1;
    }
}

// How a command's line names it, and the words for its values: a switch's
// off and on, the underline's weights, a choice's values.
struct Wording {
    std::string_view name;
    std::array<std::string_view, 4> words{};
};

constexpr std::array<std::string_view, 4> kOnOff{"off", "on"};

using C = CommandId;

constexpr std::pair<CommandId, Wording> kWordings[] = {
    {C::line_feed, {"line feed"}},
    {C::carriage_return, {"carriage return"}},
    {C::end_of_job, {"end of job"}},
    {C::normal_letters, {"normal letters"}},
    {C::status_request, {"status request"}},
    {C::expanded, {"expanded", kOnOff}},
    {C::condensed, {"condensed letters"}},
    {C::italic_on, {"italic on"}},
    {C::italic_off, {"italic off"}},
    {C::underline, {"underline", {"off", "on", "thick"}}},
    {C::emphasized_on, {"emphasized on"}},
    {C::emphasized_off, {"emphasized off"}},
    {C::partial_cut, {"partial cut"}},
    {C::full_cut, {"full cut"}},
    {C::lines_per_slip, {"lines per slip"}},
    {C::long_slip, {"long slip", kOnOff}},
    {C::presenter_enable, {"presenter", kOnOff}},
    {C::presenter_timeout, {"presenter time-out"}},
    {C::document_mode_on, {"document mode on"}},
    {C::document_print_zero, {"print on the document"}},
    {C::document_mode_off, {"document mode off"}},
    {C::drawer_mode, {"drawer mode", kOnOff}},
    {C::presenter_mode_on, {"presenter mode on"}},
    {C::presenter_mode_off, {"presenter mode off"}},
    {C::barcode_height, {"barcode height"}},
    {C::barcode_module_width, {"barcode module width"}},
    {C::barcode_text_position, {"barcode text", {"none", "above", "below", "above and below"}}},
    {C::barcode_text_font, {"barcode text font", {"normal", "condensed"}}},
    {C::barcode_margin, {"barcode margin"}},
};

// Turns the list into a table indexed by CommandId at compile time. An id without a row keeps an
// empty name, which suits graphics and barcodes, as their describers do not read it.
constexpr auto kWordingOf = [] {
    std::array<Wording, kCommandKinds> by_kind{};
    for (const auto& [id, wording] : kWordings) by_kind[static_cast<size_t>(id)] = wording;
    return by_kind;
}();

// One describer for each kind of parameters.
struct Describer {
    const Command& c;
    const Wording& w;
    std::string& out;

    void bytes_then(std::string_view what) const {
        append_hex_bytes(out, c.bytes.data(), c.bytes.size());
        out.append(2, ' ');
        out += what;
    }
    void word_then(std::string_view word) const {
        bytes_then(w.name);
        out += ' ';
        out += word;
    }
    void before(std::span<const uint8_t> view) const {
        const std::span<const uint8_t> head = c.bytes_before(view);
        append_hex_bytes(out, head.data(), head.size());
    }

    void operator()(const NoParameters&) const { bytes_then(w.name); }
    void operator()(const Switch& s) const { word_then(w.words[s.on]); }
    void operator()(const Underline& u) const { word_then(w.words[u.weight]); }
    // A first word marks a choice, whose used value indexes the words; without one the value is
    // written as a number. So 1D 48 07 gives "barcode text none (unknown value)", and 1D 77 09
    // gives "barcode module width 9, out of range: 4 used".
    void operator()(const Number& n) const {
        if (!w.words[0].empty()) {
            word_then(w.words[n.used]);
            if (n.sent != n.used) out += " (unknown value)";
            return;
        }
        bytes_then(w.name);
        out += ' ';
        append_number(out, n.sent);
        if (n.sent == n.used) return;
        out += ", out of range: ";
        append_number(out, n.used);
        out += " used";
    }
    void operator()(const GraphicColumns& g) const {
        before(g.bytes);
        out += "  graphic " + std::to_string(g.size()) + " columns:";
        for (size_t i = 0; i < g.size(); ++i) {
            out += ' ';
            append_hex(out, static_cast<uint8_t>(g[i] >> 8));
            append_hex(out, static_cast<uint8_t>(g[i]));
        }
    }
    void operator()(const BarcodeData& b) const {
        before(b.data);
        // An overlong barcode has the same parameter type as a whole one, so the id tells them
        // apart; only the size of its data is shown.
        if (c.id == CommandId::overlong) {
            out += " ... (" + std::to_string(b.data.size()) + " bytes)  " + symbology_name(b.symbology) +
                   " data too long, dropped";
            return;
        }
        out += ' ' + quote_bytes(b.data.data(), b.data.size());
        // What is left behind the data is the terminator of a zero-terminated barcode: 1D 6B 04 41
        // 00 shows "A" and then 00. A counted one leaves nothing here, its count having been
        // written by before().
        const std::span<const uint8_t> after = c.bytes.subspan(c.bytes_before(b.data).size() + b.data.size());
        if (!after.empty()) {
            out += ' ';
            append_hex_bytes(out, after.data(), after.size());
        }
        out += "  ";
        out += symbology_name(b.symbology);
        if (b.symbology == Symbology::pdf417)
            out += " ecc " + std::to_string(b.pdf417.error_correction) + ", height " +
                   std::to_string(b.pdf417.height) + ", width " + std::to_string(b.pdf417.width) +
                   ", columns " + std::to_string(b.pdf417.columns);
    }
    void operator()(const UnknownBytes&) const {
        out += "unknown ";
        append_hex_bytes(out, c.bytes.data(), c.bytes.size());
    }
};

}  // namespace

void append_hex_bytes(std::string& out, const uint8_t* bytes, size_t count) {
    // An empty run must leave here, because 3 * 0 - 1 would wrap round in size_t. Otherwise n
    // bytes take 3n - 1 characters: 1B 57 01 takes 8.
    if (count == 0) return;
    const size_t start = out.size();
    out.resize(start + 3 * count - 1);
    char* at = out.data() + start;
    for (size_t i = 0; i < count; ++i) {
        if (i) *at++ = ' ';
        *at++ = kHexDigits[bytes[i] >> 4];
        *at++ = kHexDigits[bytes[i] & 0x0F];
    }
}

void describe_command(const Command& c, std::string& out) {
    // Handled ahead of the visit because an unfinished command carries no parameters to describe.
    // With 30 bytes received, 24 are shown, followed by "... (30 bytes)".
    if (c.id == CommandId::incomplete) {
        const size_t shown = std::min(c.bytes.size(), kMaxHexShown);
        append_hex_bytes(out, c.bytes.data(), shown);
        if (shown < c.bytes.size()) out += " ... (" + std::to_string(c.bytes.size()) + " bytes)";
        out += "  incomplete command at end of input";
        return;
    }
    std::visit(Describer{c, kWordingOf[static_cast<size_t>(c.id)], out}, c.parameters);
}

void Transcript::end_line() { text_ += '\n'; }

// Ends the wait of an unknown sequence. 1B 41 followed by the two letters "30" gives "unknown 1B
// 41, the 2 bytes after it taken as text"; the count is then reset for the next sequence.
void Transcript::write_unknown_sequence() {
    if (unknown_sequence_.empty()) return;
    text_ += unknown_sequence_;
    text_ += text_after_unknown_ == 0 ? ", no byte after it taken as text"
             : text_after_unknown_ == 1
                 ? ", the byte after it taken as text"
                 : ", the " + std::to_string(text_after_unknown_) + " bytes after it taken as text";
    end_line();
    unknown_sequence_.clear();
    text_after_unknown_ = 0;
}

void Transcript::flush() {
    // The sequence came before any text held with it, so its line has to go first.
    write_unknown_sequence();
    switch (held_) {
        case Held::nothing: break;
        case Held::text:
            text_ += "text \"";
            text_ += held_letters_;
            text_ += '"';
            end_line();
            break;
        case Held::unknown:
            text_ += "unknown ";
            append_hex_bytes(text_, unknown_.data(), unknown_.size());
            end_line();
            break;
        case Held::document_mode_on:
            text_ += "1B 7E 31  document mode on";
            end_line();
            break;
    }
    held_ = Held::nothing;
    held_letters_.clear();
    unknown_.clear();
}

void Transcript::add(const Command& c, CodePage code_page, std::string_view note) {
    if (c.id == CommandId::text) {
        // The decoder may hand over one run of text in several commands; they join here, so the
        // split leaves no trace. A waiting sequence is not flushed, since its line needs the count
        // of these bytes.
        if (held_ != Held::text) {
            if (unknown_sequence_.empty()) flush();  // else nothing is held but the sequence
            held_ = Held::text;
        }
        if (!unknown_sequence_.empty()) text_after_unknown_ += c.bytes.size();
        append_quoted_letters(held_letters_, c.bytes, code_page);
        return;
    }
    if (c.id == CommandId::unknown && !c.as<UnknownBytes>().sequence) {
        if (held_ != Held::unknown) flush();
        held_ = Held::unknown;
        unknown_.push_back(c.bytes[0]);
        return;
    }
    // The 00 completes the held command on one line. If an event or a status reply has flushed
    // that command in between, the 00 falls through and is described alone.
    if (c.id == CommandId::document_print_zero && held_ == Held::document_mode_on) {
        held_ = Held::nothing;
        text_ += "1B 7E 31 00  document mode on, printing on the document";
        end_line();
        return;
    }
    flush();
    if (c.id == CommandId::document_mode_on) {
        held_ = Held::document_mode_on;
        return;
    }
    if (c.id == CommandId::unknown) {
        // Worded into its own string instead of text_, because its line can end only once the text
        // after it is counted.
        describe_command(c, unknown_sequence_);
        return;
    }
    describe_command(c, text_);
    if (!note.empty()) {
        text_ += ", ";
        text_ += note;
    }
    end_line();
}

void Transcript::add_event(std::string_view what) {
    flush();
    text_ += "-- ";
    text_ += what;
    end_line();
}

void Transcript::add_status_request(uint8_t reply) {
    flush();
    text_ += "05 00  status request, reply ";
    append_hex(text_, reply);
    end_line();
}

// Splits only what was added since the last call, remembering the place in split_up_to_. Although
// const, it writes to this cache, so two threads may not call it at once.
const std::vector<std::string>& Transcript::lines() const {
    for (size_t end; (end = text_.find('\n', split_up_to_)) != std::string::npos; split_up_to_ = end + 1)
        lines_.emplace_back(text_, split_up_to_, end - split_up_to_);
    return lines_;
}

std::string Transcript::take_text() {
    // The split lines and the position both refer to text_, so they are reset with it. What is
    // still held stays held and appears in a later text.
    lines_.clear();
    split_up_to_ = 0;
    return std::exchange(text_, {});
}

}  // namespace quenda::vprinter
