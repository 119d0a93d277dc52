// A streaming decoder for the printer's command language. Bytes go in as they
// arrive, in any split; each complete command comes out once, in order, with
// its parameters read as the printer reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "page_model.h"
#include "symbology.h"

namespace quenda::vprinter {

enum class CommandId {
    text,        // printable bytes 20..7E and 80..FF
    unknown,     // bytes that are no command known here
    incomplete,  // a command cut off by the end of the input
    overlong,    // barcode data longer than the printer buffers
    line_feed,
    carriage_return,
    end_of_job,
    normal_letters,
    status_request,
    expanded,
    condensed,
    italic_on,
    italic_off,
    underline,
    emphasized_on,
    emphasized_off,
    partial_cut,
    full_cut,
    lines_per_slip,
    long_slip,
    presenter_enable,
    presenter_timeout,
    document_mode_on,
    document_print_zero,  // the 00 that may follow 1B 7E 31: print on the document
    document_mode_off,
    drawer_mode,
    presenter_mode_on,
    presenter_mode_off,
    graphic,
    barcode_height,
    barcode_module_width,
    barcode_text_position,
    barcode_text_font,
    barcode_margin,
    barcode_terminated,  // 1D 6B m data 00
    barcode_counted,     // 1D 6B m n data
    pdf417,              // 1D 6B 80 block(6) data
};

// How many kinds there are (pdf417 is the last), for tables indexed by them.
inline constexpr size_t kCommandKinds = static_cast<size_t>(CommandId::pdf417) + 1;

// How the bytes after a command's fixed prefix are delimited.
enum class Payload {
    none,
    one_byte,
    two_bytes,
    optional_zero,    // complete at once; a directly following 00 belongs to it
    zero_terminated,  // data up to a 00 byte
    counted,          // a count byte n, then n bytes
    graphic,          // nL nH, then 2 * (nL + 256 nH) bytes
    pdf417_block,     // six bytes, the last two a length, then that many bytes
};

// How the printer reads a one- or two-byte value (16-bit ones low byte
// first), and what the command hands out for it.
enum class ValueRule : uint8_t {
    none,
    on_unless_zero,  // Switch: any value but 0 is on
    on_if_one,       // Switch: only 1 is on
    underline,       // Underline
    number,          // Number, every value used as sent
    clamped,         // Number, held to low..high
    choice,          // Number, low..high; any other value reads as low
};

struct CommandEntry {
    uint8_t prefix[3];
    uint8_t prefix_length;
    Payload payload;
    CommandId id;
    std::optional<Symbology> symbology;  // for the barcode commands
    ValueRule rule = ValueRule::none;    // for the one- and two-byte payloads
    int low = 0;
    int high = 0;
};

// The parameters of a command, read as the printer reads them. Views point
// into the command's bytes.
struct NoParameters {  // also text, whose letters are its bytes
    bool operator==(const NoParameters&) const = default;
};

struct Switch {
    bool on;
    bool operator==(const Switch&) const = default;
};

struct Underline {
    // 0 off, 1 on, 2 thick: 0 or '0' is off, 2 or '2' thick, anything else on.
    uint8_t weight;
    bool operator==(const Underline&) const = default;
};

struct Number {
    int sent;
    int used;  // as the printer takes it: in its range, or its default
    bool operator==(const Number&) const = default;
};

// A graphic's columns, two bytes each, the first the top 8 dots.
struct GraphicColumns {
    std::span<const uint8_t> bytes;
    size_t size() const { return bytes.size() / 2; }
    uint16_t operator[](size_t i) const {
        return static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    }
};

// A barcode's data (or, for CommandId::overlong, what came of it before it
// was dropped).
struct BarcodeData {
    Symbology symbology;
    std::span<const uint8_t> data;
    Pdf417Parameters pdf417{};  // for Symbology::pdf417 only
};

struct UnknownBytes {
    bool sequence;  // an ESC or GS sequence, not a lone control byte
    bool operator==(const UnknownBytes&) const = default;
};

using Parameters =
    std::variant<NoParameters, Switch, Underline, Number, GraphicColumns, BarcodeData, UnknownBytes>;

struct Command {
    CommandId id = CommandId::unknown;
    std::span<const uint8_t> bytes;       // every byte, prefix included (valid while the sink runs)
    const CommandEntry* entry = nullptr;  // null for text, unknown, incomplete
    Parameters parameters;

    // The parameters as the given kind; the command must have that kind.
    template <typename Kind>
    const Kind& as() const {
        return std::get<Kind>(parameters);
    }
    // The bytes before a view into them (its command's prefix and counts).
    std::span<const uint8_t> bytes_before(std::span<const uint8_t> view) const {
        return bytes.first(static_cast<size_t>(view.data() - bytes.data()));
    }
};

// The command of these bytes, its parameters read from them. The decoder
// hands out commands made so; a command kept aside is made again from its
// bytes. Text may be any part of a text run.
Command make_command(CommandId id, const CommandEntry* entry, std::span<const uint8_t> bytes);

// Longest barcode data kept for the terminated form; longer is dropped.
inline constexpr size_t kMaxTerminatedBarcodeData = 255;

class CommandDecoder {
public:
    using Sink = std::function<void(const Command&)>;

    // Decodes bytes; calls sink for each command completed by them.
    void feed(const uint8_t* bytes, size_t count, const Sink& sink);
    // Ends the input: a command still waiting for bytes comes out as
    // CommandId::incomplete. The decoder is then fresh again.
    void finish(const Sink& sink);

private:
    void take(uint8_t byte, const Sink& sink);
    void flush_text(const Sink& sink);
    // Hands out the command pending_ holds and starts afresh.
    void emit_pending(CommandId id, const CommandEntry* entry, const Sink& sink);
    bool payload_complete() const;

    std::vector<uint8_t> pending_;         // the command in progress
    uint8_t prefix_node_ = 0;              // where its prefix has led in the dispatch table
    const CommandEntry* entry_ = nullptr;  // its table entry once known
    std::vector<uint8_t> text_;            // the text run of this feed
    // Both buffers keep their room from one command to the next.
    bool optional_zero_ = false;  // last command may take a 00
};

}  // namespace quenda::vprinter
