// The twelve linear symbologies: one table of rules and one walk over it.
// The printer draws the bars and computes any check digit; the library only
// refuses texts that break a symbology's rules and sends the rest unchanged.
#include <climits>
#include <cstddef>

#include "piece_sender.h"
#include "quenda.h"
#include "result_codes.h"
#include "text_length.h"

namespace {

// Plain ASCII classes: bytes 80..FF belong to none of them.
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }

struct AllowedBytes {
    bool any_seven_bit;  // every byte from 01 to 7F, and nothing more
    bool digits;
    char last_letter;    // A up to this letter, in both cases; 0 for no letters
    const char* others;  // further single bytes
};

enum class Form {
    terminated,  // command, text, 00
    counted,     // command, length byte, text
};

enum class Length {
    exact,              // bound[0] and nothing else
    at_most,            // at most bound[0], whatever the bar width
    at_most_for_width,  // at most bound[Tarv_BarWidth]
};

struct SymbologyRule {
    unsigned char number;  // follows GS k
    Length length;
    int bound[3];
    AllowedBytes allowed;
    bool one_letter_case;  // a text may not mix upper- and lowercase letters
    Form form;
};

enum Symbology {
    kUpcA,
    kUpcE,
    kEan13,
    kEan8,
    kCode39,
    kItf,
    kCodabar,
    kCode93,
    kCode128,
    kIsbn,
    kMsi,
    kPlessey
};

constexpr AllowedBytes kDigits{false, true, 0, ""};
constexpr AllowedBytes kSevenBit{true, false, 0, ""};

constexpr SymbologyRule kRules[] = {
    /* UPC-A   */ {0x00, Length::exact, {11}, kDigits, false, Form::terminated},
    /* UPC-E   */ {0x01, Length::exact, {6}, kDigits, false, Form::terminated},
    /* EAN-13  */ {0x02, Length::exact, {12}, kDigits, false, Form::terminated},
    /* EAN-8   */ {0x03, Length::exact, {7}, kDigits, false, Form::terminated},
    /* Code 39 */
    {0x04, Length::at_most_for_width, {15, 9, 6}, {false, true, 'Z', " $%+-./"}, true, Form::terminated},
    /* ITF     */ {0x05, Length::at_most_for_width, {30, 20, 14}, kDigits, false, Form::terminated},
    /* Codabar */
    {0x06, Length::at_most_for_width, {20, 12, 8}, {false, true, 'D', "$+-./:"}, true, Form::terminated},
    /* Code 93 */ {0x48, Length::at_most_for_width, {15, 9, 6}, kSevenBit, false, Form::counted},
    /* Code 128*/ {0x49, Length::at_most_for_width, {42, 28, 16}, kSevenBit, false, Form::counted},
    /* ISBN    */ {0x15, Length::at_most, {19}, {false, true, 0, "- X"}, false, Form::terminated},
    /* MSI     */ {0x16, Length::at_most_for_width, {16, 10, 7}, kDigits, false, Form::terminated},
    /* Plessey */
    {0x17, Length::at_most_for_width, {13, 7, 4}, {false, true, 'F', ""}, true, Form::terminated},
};
static_assert(sizeof kRules / sizeof kRules[0] == kPlessey + 1, "one rule per symbology");

bool is_allowed(const AllowedBytes& set, unsigned char c) {
    if (set.any_seven_bit) return c >= 0x01 && c <= 0x7F;
    if (set.digits && is_digit(c)) return true;
    if (set.last_letter != 0) {
        const unsigned char last = static_cast<unsigned char>(set.last_letter);
        if (c >= 'A' && c <= last) return true;
        if (c >= 'a' && c <= last + ('a' - 'A')) return true;
    }
    for (const char* other = set.others; *other != '\0'; ++other) {
        if (c == static_cast<unsigned char>(*other)) return true;
    }
    return false;
}

// The longest text the rule lets through at the current bar width. A width
// outside 0..2 lifts the bar-width bound, but a counted text must still fit
// its length byte, and any text must fit the count of one write.
std::size_t longest_text(const SymbologyRule& rule) {
    if (rule.length != Length::at_most_for_width) return static_cast<std::size_t>(rule.bound[0]);
    if (Tarv_BarWidth >= 0 && Tarv_BarWidth <= 2) return static_cast<std::size_t>(rule.bound[Tarv_BarWidth]);
    return rule.form == Form::counted ? 0xFF : static_cast<std::size_t>(INT_MAX);
}

bool follows_rule(const SymbologyRule& rule, const unsigned char* text, std::size_t length) {
    if (rule.length == Length::exact && length != static_cast<std::size_t>(rule.bound[0])) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (!is_allowed(rule.allowed, text[i])) return false;
    }
    if (rule.one_letter_case) {
        bool upper_seen = false;
        bool lower_seen = false;
        for (std::size_t i = 0; i < length; ++i) {
            if ((upper_seen && is_lower(text[i])) || (lower_seen && is_upper(text[i]))) return false;
            upper_seen = upper_seen || is_upper(text[i]);
            lower_seen = lower_seen || is_lower(text[i]);
        }
    }
    return true;
}

int print_linear(Symbology symbology, const char* text) {
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    if (text == nullptr) return quenda::kOutOfRange;
    const SymbologyRule& rule = kRules[symbology];
    const std::size_t longest = longest_text(rule);
    const std::size_t length = quenda::bounded_text_length(text, longest);
    if (length > longest) return quenda::kOutOfRange;
    if (!follows_rule(rule, reinterpret_cast<const unsigned char*>(text), length)) return quenda::kOutOfRange;

    const char command[3] = {0x1D, 0x6B, static_cast<char>(rule.number)};
    const int count = static_cast<int>(length);
    if (rule.form == Form::counted) {
        const char length_byte = static_cast<char>(length);
        return quenda::sent_result(quenda::send_pieces({{command, 3}, {&length_byte, 1}, {text, count}}));
    }
    static const char kEnd = 0x00;
    return quenda::sent_result(quenda::send_pieces({{command, 3}, {text, count}, {&kEnd, 1}}));
}

}  // namespace

int ImprimeCodigoBarrasUPCA(char* cCodigo) { return print_linear(kUpcA, cCodigo); }
int ImprimeCodigoBarrasUPCE(char* cCodigo) { return print_linear(kUpcE, cCodigo); }
int ImprimeCodigoBarrasEAN13(char* cCodigo) { return print_linear(kEan13, cCodigo); }
int ImprimeCodigoBarrasEAN8(char* cCodigo) { return print_linear(kEan8, cCodigo); }
int ImprimeCodigoBarrasCODE39(char* cCodigo) { return print_linear(kCode39, cCodigo); }
int ImprimeCodigoBarrasITF(char* cCodigo) { return print_linear(kItf, cCodigo); }
int ImprimeCodigoBarrasCODABAR(char* cCodigo) { return print_linear(kCodabar, cCodigo); }
int ImprimeCodigoBarrasCODE93(char* cCodigo) { return print_linear(kCode93, cCodigo); }
int ImprimeCodigoBarrasCODE128(char* cCodigo) { return print_linear(kCode128, cCodigo); }
int ImprimeCodigoBarrasISBN(char* cCodigo) { return print_linear(kIsbn, cCodigo); }
int ImprimeCodigoBarrasMSI(char* cCodigo) { return print_linear(kMsi, cCodigo); }
int ImprimeCodigoBarrasPLESSEY(char* cCodigo) { return print_linear(kPlessey, cCodigo); }
