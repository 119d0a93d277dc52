#include "transcript.h"

#include <cstdio>

#include "code_pages.h"

namespace quenda::vprinter {
namespace {

constexpr size_t kMaxHexShown = 24;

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
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            out += esc;
        }
    }
    return out + "\"";
}

std::string quote_letters(const std::u32string& letters) {
    std::string out = "\"";
    for (char32_t c : letters) {
        if (c == U'"' || c == U'\\') out += '\\';
        out += to_utf8(std::u32string_view(&c, 1));
    }
    return out + "\"";
}

std::string on_off(uint8_t n) { return n != 0 ? "on" : "off"; }

}  // namespace

std::string hex_bytes(const uint8_t* bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", bytes[i]);
        if (i) out += ' ';
        out += h;
    }
    return out;
}

std::string describe_command(const Command& c) {
    const uint8_t* p = c.payload();
    const size_t n = c.payload_size();
    const std::string prefix = hex_bytes(c.bytes.data(), c.prefix_length());
    const std::string all = hex_bytes(c.bytes.data(), c.bytes.size());
    auto line = [&](const std::string& what) { return all + "  " + what; };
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
        case CommandId::barcode_height: return line("barcode height " + std::to_string(v));
        case CommandId::barcode_module_width: return line("barcode module width " + std::to_string(v));
        case CommandId::barcode_text_position: {
            static const char* const where[] = {"none", "above", "below", "above and below"};
            return line(std::string("barcode text ") + (v <= 3 ? where[v] : "none (unknown value)"));
        }
        case CommandId::barcode_text_font:
            return line(std::string("barcode text font ") + (v == 1 ? "condensed" : "normal"));
        case CommandId::barcode_margin: return line("barcode margin " + std::to_string(p[0] + 256 * p[1]));
        case CommandId::graphic: {
            const size_t columns = (n - 2) / 2;
            std::string cols;
            for (size_t i = 0; i < columns; ++i) {
                char h[6];
                std::snprintf(h, sizeof h, " %02X%02X", p[2 + 2 * i], p[3 + 2 * i]);
                cols += h;
            }
            return hex_bytes(c.bytes.data(), c.prefix_length() + 2) + "  graphic " + std::to_string(columns) +
                   " columns:" + cols;
        }
        case CommandId::barcode_terminated:
            return prefix + " " + quote_bytes(p, n - 1) + " 00  " + symbology_name(*c.entry->symbology);
        case CommandId::barcode_counted:
            return prefix + " " + hex_bytes(p, 1) + " " + quote_bytes(p + 1, n - 1) + "  " +
                   symbology_name(*c.entry->symbology);
        case CommandId::pdf417:
            return prefix + " " + hex_bytes(p, 6) + " " + quote_bytes(p + 6, n - 6) + "  PDF417 ecc " +
                   std::to_string(p[0]) + ", height " + std::to_string(p[1]) + ", width " +
                   std::to_string(p[2]) + ", columns " + std::to_string(p[3]);
        case CommandId::overlong:
            return prefix + " ... (" + std::to_string(n) + " bytes)  " + symbology_name(*c.entry->symbology) +
                   " data too long, dropped";
        case CommandId::incomplete: {
            const size_t shown = std::min(c.bytes.size(), kMaxHexShown);
            std::string s = hex_bytes(c.bytes.data(), shown);
            if (shown < c.bytes.size()) s += " ... (" + std::to_string(c.bytes.size()) + " bytes)";
            return s + "  incomplete command at end of input";
        }
        case CommandId::text:
        case CommandId::unknown: break;
    }
    return "unknown " + all;
}

void Transcript::flush() {
    switch (held_) {
        case Held::nothing: break;
        case Held::text: lines_.push_back("text " + quote_letters(text_)); break;
        case Held::unknown: lines_.push_back("unknown " + hex_bytes(unknown_.data(), unknown_.size())); break;
        case Held::document_mode_on: lines_.push_back("1B 7E 31  document mode on"); break;
    }
    held_ = Held::nothing;
    text_.clear();
    unknown_.clear();
}

void Transcript::add(const Command& c, CodePage code_page) {
    if (c.id == CommandId::text) {
        if (held_ != Held::text) flush();
        held_ = Held::text;
        for (uint8_t b : c.bytes) text_.push_back(decode_byte(code_page, b));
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
        lines_.push_back("1B 7E 31 00  document mode on, printing on the document");
        return;
    }
    flush();
    if (c.id == CommandId::document_mode_on) {
        held_ = Held::document_mode_on;
        return;
    }
    lines_.push_back(describe_command(c));
}

void Transcript::add_status_request(uint8_t reply) {
    flush();
    lines_.push_back("05 00  status request, reply " + hex_bytes(&reply, 1));
}

}  // namespace quenda::vprinter
