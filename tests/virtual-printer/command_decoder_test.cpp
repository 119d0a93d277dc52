// The values the decoder hands out with each command, whatever the split of
// the bytes that brought it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "byte_strings.h"
#include "command_decoder.h"

namespace quenda::vprinter {
namespace {

using quenda_test::bytes;
using quenda_test::hex;

// What a command's parameters hold, copied out of the decoder's buffers.
struct Columns {
    // One value per column, with the first byte received in the high half: 80 01 gives 0x8001.
    std::vector<uint16_t> dots;
    // Two Values can be compared only when each alternative of the variant has its own ==, hence
    // the defaulted ones in Columns and Data.
    bool operator==(const Columns&) const = default;
};
struct Data {
    Symbology symbology;
    // Terminated data is expected without its closing 00, while counted data may hold a 00 of its
    // own. Its length therefore comes from the range it is built from, not from a zero byte.
    std::string data;
    // Stays value-initialized for every barcode but PDF417. The comparison covers it too, so stray
    // PDF417 values on a Code 128 would fail the case.
    Pdf417Parameters pdf417{};
    bool operator==(const Data&) const = default;
};
using Value = std::variant<NoParameters, Switch, Underline, Number, Columns, Data, UnknownBytes>;

struct Seen {
    CommandId id;
    std::string bytes;
    // The default lets a row leave the value out, which is still a check: a text, a line feed or
    // an incomplete command must then come with NoParameters.
    Value value = NoParameters{};
    bool operator==(const Seen&) const = default;
};

// Has an overload for each alternative of Value. std::visit does not compile if one is missing, so
// a new alternative needs an overload here as well.
struct PrintValue {
    std::ostream& os;
    void operator()(const NoParameters&) const { os << "none"; }
    // The rule for "on" depends on the command: 1B 62 FF is on because any value but zero counts,
    // yet 1D 66 02 is off because the barcode font is condensed for 01 alone.
    void operator()(const Switch& s) const { os << (s.on ? "on" : "off"); }
    void operator()(const Underline& u) const { os << "weight " << int{u.weight}; }
    // Shows the value received beside the one in force, so 1D 77 09 prints "9 used as 4".
    void operator()(const Number& n) const { os << n.sent << " used as " << n.used; }
    void operator()(const Columns& c) const {
        os << c.dots.size() << " columns";
        for (uint16_t d : c.dots) os << ' ' << d;
    }
    void operator()(const Data& d) const {
        os << symbology_name(d.symbology) << ' ' << hex(d.data) << " pdf417 " << d.pdf417.error_correction
           << ' ' << d.pdf417.height << ' ' << d.pdf417.width << ' ' << d.pdf417.columns;
    }
    void operator()(const UnknownBytes& u) const { os << (u.sequence ? "sequence" : "lone byte"); }
};

// GoogleTest finds this operator through the namespace of Seen, so it has to stay here. Without it
// a failed comparison would print the objects as raw bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    os << "{command " << static_cast<int>(s.id) << ", " << hex(s.bytes) << ": ";
    std::visit(PrintValue{os}, s.value);
    return os << "}";
}

// Turns the decoder's parameters, some of which are views, into values that own their data and can
// be compared after the sink has returned.
struct CopyValue {
    Value operator()(const GraphicColumns& g) const {
        Columns c;
        for (size_t i = 0; i < g.size(); ++i) c.dots.push_back(g[i]);
        return c;
    }
    Value operator()(const BarcodeData& b) const {
        return Data{b.symbology, std::string(b.data.begin(), b.data.end()), b.pdf417};
    }
    // Takes the types not named above, since a plain overload wins over a template when both match
    // equally well. The type must be an alternative of Value, or the return does not compile.
    Value operator()(const auto& plain) const { return plain; }
};

Value value_of(const Parameters& parameters) { return std::visit(CopyValue{}, parameters); }

// Decodes the bytes fed in pieces of at most `piece` bytes. A text run comes
// out once a feed, so the runs that follow each other are joined.
std::vector<Seen> decode(const std::string& bytes, size_t piece) {
    // For input that is not empty, `piece` must be at least 1, or the loop below would never
    // advance.
    CommandDecoder decoder;
    std::vector<Seen> seen;
    // Runs inside feed() and finish(). It copies the bytes and the value at once, because the
    // views in the command are not meant to outlive the call.
    const CommandDecoder::Sink sink = [&](const Command& c) {
        std::string raw(c.bytes.begin(), c.bytes.end());
        // "Hi\x80" fed one byte at a time arrives as three runs and must still give one entry.
        // Unknown bytes are not joined here: 07 05 stays two entries at any piece size.
        if (c.id == CommandId::text && !seen.empty() && seen.back().id == CommandId::text)
            seen.back().bytes += raw;
        else
            seen.push_back(Seen{c.id, std::move(raw), value_of(c.parameters)});
    };
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Seven bytes in pieces of 3 go in as 3, 3 and 1.
    for (size_t at = 0; at < bytes.size(); at += piece)
        decoder.feed(data + at, std::min(piece, bytes.size() - at), sink);
    // Reports a command still open at the end as incomplete. Without this call the truncated cases
    // would lose their last entry.
    decoder.finish(sink);
    return seen;
}

using C = CommandId;

struct Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string bytes;
    std::vector<Seen> expected;
};

// 259 bytes: three that start the command and 256 of data, with no closing 00. It has to stand
// before kCases, which copies it, because both are built at start-up in the order of their
// definitions.
const std::string kOverlong = bytes({0x1D, 0x6B, 0x04}) + std::string(256, 'A');

// Some values traced: 1D 77 raises 1 to 2 and lowers 9 to 4, while 1D 48 07 falls back to 0
// instead of the nearest position. The margin 34 01 is 0x0134, or 308, and 40 02 is 576, held to
// 575. A graphic count of 01 01 means 257 columns, so 514 bytes follow. Document mode takes a
// single 00, and a second one comes out as unknown.
const Case kCases[] = {
    {"text", "Hi\x80", {{C::text, "Hi\x80"}}},
    {"no_parameters",
     bytes({0x1B, 0x45, 0x0A}),
     {{C::emphasized_on, bytes({0x1B, 0x45})}, {C::line_feed, "\n"}}},
    {"switch_any_value_but_zero_is_on",
     bytes({0x1B, 0x57, 0x00, 0x1B, 0x57, 0x01, 0x1B, 0x62, 0xFF}),
     {{C::expanded, bytes({0x1B, 0x57, 0x00}), Switch{false}},
      {C::expanded, bytes({0x1B, 0x57, 0x01}), Switch{true}},
      {C::drawer_mode, bytes({0x1B, 0x62, 0xFF}), Switch{true}}}},
    {"barcode_font_only_one_is_condensed",
     bytes({0x1D, 0x66, 0x01, 0x1D, 0x66, 0x02}),
     {{C::barcode_text_font, bytes({0x1D, 0x66, 0x01}), Switch{true}},
      {C::barcode_text_font, bytes({0x1D, 0x66, 0x02}), Switch{false}}}},
    {"underline_weights_binary_and_ascii",
     bytes({0x1B, 0x2D, '0', 0x1B, 0x2D, 0x02, 0x1B, 0x2D, '2', 0x1B, 0x2D, 0x07}),
     {{C::underline, bytes({0x1B, 0x2D, '0'}), Underline{0}},
      {C::underline, bytes({0x1B, 0x2D, 0x02}), Underline{2}},
      {C::underline, bytes({0x1B, 0x2D, '2'}), Underline{2}},
      {C::underline, bytes({0x1B, 0x2D, 0x07}), Underline{1}}}},
    {"numbers_held_to_their_range",
     bytes({0x1B, 0x43, 0x96, 0x1D, 0x68, 0x00, 0x1D, 0x77, 0x09, 0x1D, 0x77, 0x01, 0x1D, 0x48, 0x02, 0x1D,
            0x48, 0x07}),
     {{C::lines_per_slip, bytes({0x1B, 0x43, 0x96}), Number{150, 150}},
      {C::barcode_height, bytes({0x1D, 0x68, 0x00}), Number{0, 1}},
      {C::barcode_module_width, bytes({0x1D, 0x77, 0x09}), Number{9, 4}},
      {C::barcode_module_width, bytes({0x1D, 0x77, 0x01}), Number{1, 2}},
      {C::barcode_text_position, bytes({0x1D, 0x48, 0x02}), Number{2, 2}},
      {C::barcode_text_position, bytes({0x1D, 0x48, 0x07}), Number{7, 0}}}},
    {"margin_low_byte_first",
     bytes({0x1D, 0x6B, 0x84, 0x34, 0x01, 0x1D, 0x6B, 0x84, 0x40, 0x02}),
     {{C::barcode_margin, bytes({0x1D, 0x6B, 0x84, 0x34, 0x01}), Number{308, 308}},
      {C::barcode_margin, bytes({0x1D, 0x6B, 0x84, 0x40, 0x02}), Number{576, 575}}}},
    {"graphic_columns_top_byte_first",
     bytes({0x1B, 0x5E, 0x02, 0x00, 0x80, 0x01, 0xFF, 0x00, 0x1B, 0x5E, 0x00, 0x00}),
     {{C::graphic, bytes({0x1B, 0x5E, 0x02, 0x00, 0x80, 0x01, 0xFF, 0x00}), Columns{{0x8001, 0xFF00}}},
      {C::graphic, bytes({0x1B, 0x5E, 0x00, 0x00}), Columns{}}}},
    {"graphic_count_low_byte_first",
     bytes({0x1B, 0x5E, 0x01, 0x01}) + std::string(514, '\x11'),
     {{C::graphic, bytes({0x1B, 0x5E, 0x01, 0x01}) + std::string(514, '\x11'),
       Columns{std::vector<uint16_t>(257, 0x1111)}}}},
    {"terminated_barcode_data_without_its_zero",
     bytes({0x1D, 0x6B, 0x02}) + "590123412345" + bytes({0x00}),
     {{C::barcode_terminated, bytes({0x1D, 0x6B, 0x02}) + "590123412345" + bytes({0x00}),
       Data{Symbology::ean13, "590123412345"}}}},
    {"counted_barcode_data_may_hold_zero",
     bytes({0x1D, 0x6B, 0x49, 0x03, 'A', 0x00, 'B'}),
     {{C::barcode_counted, bytes({0x1D, 0x6B, 0x49, 0x03, 'A', 0x00, 'B'}),
       Data{Symbology::code128, bytes({'A', 0x00, 'B'})}}}},
    {"pdf417_parameters_and_data",
     bytes({0x1D, 0x6B, 0x80, 0x05, 0x02, 0x03, 0x04, 0x02, 0x00, 'O', 'K'}),
     {{C::pdf417, bytes({0x1D, 0x6B, 0x80, 0x05, 0x02, 0x03, 0x04, 0x02, 0x00, 'O', 'K'}),
       Data{Symbology::pdf417, "OK", Pdf417Parameters{5, 2, 3, 4}}}}},
    {"overlong_barcode_dropped_then_text",
     kOverlong + "B" + bytes({0x00}),
     {{C::overlong, kOverlong, Data{Symbology::code39, std::string(256, 'A')}},
      {C::text, "B"},
      {C::unknown, bytes({0x00}), UnknownBytes{false}}}},
    {"unknown_sequence_and_lone_byte",
     bytes({0x1B, 0x61, '0', 0x07, 0x05, 'A', 0x1D, 0x6B, 0x99}),
     {{C::unknown, bytes({0x1B, 0x61}), UnknownBytes{true}},
      {C::text, "0"},
      {C::unknown, bytes({0x07}), UnknownBytes{false}},
      {C::unknown, bytes({0x05}), UnknownBytes{false}},
      {C::text, "A"},
      {C::unknown, bytes({0x1D, 0x6B, 0x99}), UnknownBytes{true}}}},
    {"document_mode_and_its_optional_zero",
     bytes({0x1B, 0x7E, 0x31, 0x00, 0x1B, 0x7E, 0x31, 0x00, 0x00}),
     {{C::document_mode_on, bytes({0x1B, 0x7E, 0x31})},
      {C::document_print_zero, bytes({0x00})},
      {C::document_mode_on, bytes({0x1B, 0x7E, 0x31})},
      {C::document_print_zero, bytes({0x00})},
      {C::unknown, bytes({0x00}), UnknownBytes{false}}}},
    {"status_request_then_truncated_value",
     bytes({0x05, 0x00, 'x', 0x1B, 0x57}),
     {{C::status_request, bytes({0x05, 0x00})}, {C::text, "x"}, {C::incomplete, bytes({0x1B, 0x57})}}},
    {"truncated_margin", bytes({0x1D, 0x6B, 0x84, 0x34}), {{C::incomplete, bytes({0x1D, 0x6B, 0x84, 0x34})}}},
    {"truncated_graphic",
     bytes({0x1B, 0x5E, 0x02, 0x00, 0x80}),
     {{C::incomplete, bytes({0x1B, 0x5E, 0x02, 0x00, 0x80})}}},
    {"truncated_pdf417_data",
     bytes({0x1D, 0x6B, 0x80, 0x05, 0x02, 0x03, 0x04, 0x02, 0x00, 'O'}),
     {{C::incomplete, bytes({0x1D, 0x6B, 0x80, 0x05, 0x02, 0x03, 0x04, 0x02, 0x00, 'O'})}}},
};

class DecodedValues : public ::testing::TestWithParam<Case> {};

TEST_P(DecodedValues, AreTheSameInOneFeedAndInEveryPieceSize) {
    const Case& c = GetParam();
    EXPECT_EQ(decode(c.bytes, c.bytes.size()), c.expected);
    // Pieces of 1 put a split at every possible place, and the larger ones make splits fall
    // between bytes that arrive in groups. A piece longer than the input is simply one feed.
    for (size_t piece : {1, 2, 3, 5})
        EXPECT_EQ(decode(c.bytes, piece), c.expected) << "pieces of " << piece << " bytes";
}

INSTANTIATE_TEST_SUITE_P(All, DecodedValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A command kept aside (while the paper is out) is made again from its
// bytes alone, with the views pointing into the copy.
TEST(MakeCommand, ReadsTheSameValuesFromACopyOfTheBytes) {
    const std::string pdf = bytes({0x1D, 0x6B, 0x80, 0x05, 0x02, 0x03, 0x04, 0x02, 0x00, 'O', 'K'});
    std::vector<uint8_t> copy;
    Command kept;
    CommandDecoder decoder;
    decoder.feed(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size(), [&](const Command& c) {
        // The copy is made inside the sink, while the command's bytes can still be read.
        copy.assign(c.bytes.begin(), c.bytes.end());
        kept = c;
    });
    // Gives the decoder new input, all 10 characters of it, so its buffers may change. After this
    // only the id and the entry of `kept` are used, not its views.
    decoder.feed(reinterpret_cast<const uint8_t*>("later text"), 10, [](const Command&) {});
    const Command again = make_command(kept.id, kept.entry, copy);
    // The data starts after 1D 6B 80, four parameter bytes and two count bytes, which is offset 9.
    // Comparing addresses proves that the view points into `copy`, which must therefore outlive
    // `again`.
    EXPECT_EQ(again.as<BarcodeData>().data.data(), copy.data() + 9);
    EXPECT_EQ(value_of(again.parameters),
              (Value{Data{Symbology::pdf417, "OK", Pdf417Parameters{5, 2, 3, 4}}}));
}

}  // namespace
}  // namespace quenda::vprinter
