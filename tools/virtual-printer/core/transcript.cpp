#include "transcript.h"

#include <algorithm>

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

std::string on_off(uint8_t n) { return n != 0 ? "on" : "off"; }

// "barcode height 0, out of range: 1 used" for a value the printer holds to its range.
std::string value_in_range(std::string_view what, int value, int low, int high) {
    std::string s = std::string(what) + " " + std::to_string(value);
    if (value < low || value > high)
        s += ", out of range: " + std::to_string(std::clamp(value, low, high)) + " used";
    return s;
}

}  // namespace

void append_hex_bytes(std::string& out, const uint8_t* bytes, size_t count) {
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

std::string hex_bytes(const uint8_t* bytes, size_t count) {
    std::string out;
    append_hex_bytes(out, bytes, count);
    return out;
}

void describe_command(const Command& c, std::string& out) {
    const uint8_t* p = c.payload();
    const size_t n = c.payload_size();
    auto prefix = [&] { return hex_bytes(c.bytes.data(), c.prefix_length()); };
    auto all = [&] { append_hex_bytes(out, c.bytes.data(), c.bytes.size()); };
    auto line = [&](std::string_view what) {
        all();
        out += "  ";
        out += what;
    };
    const uint8_t v = n > 0 ? p[0] : 0;

    switch (c.id) {
        case CommandId::line_feed: return line("line feed");
        case CommandId::carriage_return: return line("carriage return");
        case CommandId::end_of_job: return line("end of job");
        case CommandId::normal_letters: return line("normal letters");
        case CommandId::status_request: return line("status request");
        case CommandId::expanded: return line("expanded " + on_off(v));
        case CommandId::condensed: return line("condensed letters");
        case CommandId::italic_on: return line("italic on");
        case CommandId::italic_off: return line("italic off");
        case CommandId::underline:
            return line(v == 0 || v == '0'   ? "underline off"
                        : v == 2 || v == '2' ? "underline thick"
                                             : "underline on");
        case CommandId::emphasized_on: return line("emphasized on");
        case CommandId::emphasized_off: return line("emphasized off");
        case CommandId::partial_cut: return line("partial cut");
        case CommandId::full_cut: return line("full cut");
        case CommandId::lines_per_slip: return line("lines per slip " + std::to_string(v));
        case CommandId::long_slip: return line("long slip " + on_off(v));
        case CommandId::presenter_enable: return line("presenter " + on_off(v));
        case CommandId::presenter_timeout: return line("presenter time-out " + std::to_string(v));
        case CommandId::document_mode_on: return line("document mode on");
        case CommandId::document_print_zero: return line("print on the document");
        case CommandId::document_mode_off: return line("document mode off");
        case CommandId::drawer_mode: return line("drawer mode " + on_off(v));
        case CommandId::presenter_mode_on: return line("presenter mode on");
        case CommandId::presenter_mode_off: return line("presenter mode off");
        case CommandId::barcode_height: return line(value_in_range("barcode height", v, 1, 255));
        case CommandId::barcode_module_width: return line(value_in_range("barcode module width", v, 2, 4));
        case CommandId::barcode_text_position: {
            static const char* const where[] = {"none", "above", "below", "above and below"};
            return line(std::string("barcode text ") + (v <= 3 ? where[v] : "none (unknown value)"));
        }
        case CommandId::barcode_text_font:
            return line(std::string("barcode text font ") + (v == 1 ? "condensed" : "normal"));
        case CommandId::barcode_margin:
            return line(value_in_range("barcode margin", p[0] + 256 * p[1], 0, kPaperWidthDots - 1));
        case CommandId::graphic: {
            const size_t columns = (n - 2) / 2;
            std::string cols;
            for (size_t i = 0; i < columns; ++i) {
                cols += ' ';
                append_hex(cols, p[2 + 2 * i]);
                append_hex(cols, p[3 + 2 * i]);
            }
            out += hex_bytes(c.bytes.data(), c.prefix_length() + 2) + "  graphic " + std::to_string(columns) +
                   " columns:" + cols;
            return;
        }
        case CommandId::barcode_terminated:
            out += prefix() + " " + quote_bytes(p, n - 1) + " 00  " + symbology_name(*c.entry->symbology);
            return;
        case CommandId::barcode_counted:
            out += prefix() + " " + hex_bytes(p, 1) + " " + quote_bytes(p + 1, n - 1) + "  " +
                   symbology_name(*c.entry->symbology);
            return;
        case CommandId::pdf417:
            out += prefix() + " " + hex_bytes(p, 6) + " " + quote_bytes(p + 6, n - 6) + "  PDF417 ecc " +
                   std::to_string(p[0]) + ", height " + std::to_string(p[1]) + ", width " +
                   std::to_string(p[2]) + ", columns " + std::to_string(p[3]);
            return;
        case CommandId::overlong:
            out += prefix() + " ... (" + std::to_string(n) + " bytes)  " +
                   symbology_name(*c.entry->symbology) + " data too long, dropped";
            return;
        case CommandId::incomplete: {
            const size_t shown = std::min(c.bytes.size(), kMaxHexShown);
            std::string s = hex_bytes(c.bytes.data(), shown);
            if (shown < c.bytes.size()) s += " ... (" + std::to_string(c.bytes.size()) + " bytes)";
            out += s + "  incomplete command at end of input";
            return;
        }
        case CommandId::text:
        case CommandId::unknown: break;
    }
    out += "unknown ";
    all();
}

void Transcript::end_line() { text_ += '\n'; }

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
        if (held_ != Held::text) {
            if (unknown_sequence_.empty()) flush();  // else nothing is held but the sequence
            held_ = Held::text;
        }
        if (!unknown_sequence_.empty()) text_after_unknown_ += c.bytes.size();
        // Quoted as it comes: a quote or backslash gets a backslash. Below
        // 80 every code page is ASCII (copied a stretch at a time), and no
        // letter above it is ASCII.
        const uint8_t* b = c.bytes.data();
        const uint8_t* const end = b + c.bytes.size();
        while (b < end) {
            const uint8_t* plain = b;
            while (plain < end && *plain < 0x80 && *plain != '"' && *plain != '\\') ++plain;
            held_letters_.append(reinterpret_cast<const char*>(b), static_cast<size_t>(plain - b));
            if (plain == end) break;
            if (*plain >= 0x80) {
                append_utf8(held_letters_, decode_byte(code_page, *plain));
            } else {
                held_letters_ += '\\';
                held_letters_ += static_cast<char>(*plain);
            }
            b = plain + 1;
        }
        return;
    }
    const bool lone_unknown =
        c.id == CommandId::unknown && c.bytes.size() == 1 && c.bytes[0] != 0x1B && c.bytes[0] != 0x1D;
    if (lone_unknown) {
        if (held_ != Held::unknown) flush();
        held_ = Held::unknown;
        unknown_.push_back(c.bytes[0]);
        return;
    }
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

const std::vector<std::string>& Transcript::lines() const {
    for (size_t end; (end = text_.find('\n', split_up_to_)) != std::string::npos; split_up_to_ = end + 1)
        lines_.emplace_back(text_, split_up_to_, end - split_up_to_);
    return lines_;
}

std::string Transcript::take_text() {
    lines_.clear();
    split_up_to_ = 0;
    return std::exchange(text_, {});
}

}  // namespace quenda::vprinter
