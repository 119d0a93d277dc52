/*
 * Turns "key=value" text into changes of a Settings and turns a Settings back into such text.
 * Settings::apply splits the text, finds the key in kSettingKeys and calls that row's function on
 * a copy, which replaces the settings only on success. The name tables serve both directions:
 * value_named reads a word, name_of writes it, and choices lists the words when a value is
 * refused. A word added to a table is thus read, described and offered in messages from one place.
 */
#include "settings.h"

#include <optional>

#include "code_pages.h"

namespace quenda::vprinter {
namespace {

// Below this a held line could not even take a whole status request's worth of slack.
constexpr unsigned kMinReceiveBuffer = 64;

// At most nine digits, so the largest value, 999999999, fits a 32-bit unsigned and the loop needs
// no overflow check. Empty text, signs and spaces are refused; leading zeros are taken, so "007"
// gives 7.
std::optional<unsigned> parse_count(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::optional<bool> parse_switch(std::string_view v) {
    if (v == "yes" || v == "on" || v == "true" || v == "1") return true;
    if (v == "no" || v == "off" || v == "false" || v == "0") return false;
    return std::nullopt;
}

// The result is always false, so a caller can explain and refuse in one return statement. A null
// error just drops the message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// A word of a setting's value and what it stands for.
template <typename T>
struct Named {
    std::string_view name;
    T value;
};

constexpr Named<PaperState> kPaperNames[] = {
    {"ok", PaperState::ok}, {"near-end", PaperState::near_end}, {"out", PaperState::out}};
constexpr Named<DrawerState> kDrawerNames[] = {{"open", DrawerState::open}, {"closed", DrawerState::closed}};
constexpr Named<PresenterState> kPresenterNames[] = {{"empty", PresenterState::empty},
                                                     {"holding", PresenterState::holding_paper}};
constexpr Named<CodePage> kCodePageNames[] = {
    {"cp850", CodePage::cp850}, {"cp437", CodePage::cp437}, {"latin1", CodePage::latin1}};
constexpr Named<DocumentSetting::Kind> kDocumentNames[] = {{"absent", DocumentSetting::Kind::absent},
                                                           {"present", DocumentSetting::Kind::present}};
// The colon is part of these names: apply_paper matches them as prefixes, and describe() puts the
// number right after them. kSpeedUnits has none, because apply_speed splits at the colon first.
constexpr Named<PaperRunOut::Unit> kRunOutUnits[] = {{"bytes:", PaperRunOut::Unit::bytes},
                                                     {"rows:", PaperRunOut::Unit::rows}};
constexpr Named<PrintSpeed::Unit> kSpeedUnits[] = {{"bytes", PrintSpeed::Unit::bytes_per_second},
                                                   {"lines", PrintSpeed::Unit::lines_per_second}};

template <typename T, size_t N>
std::optional<T> value_named(const Named<T> (&names)[N], std::string_view word) {
    for (const auto& n : names)
        if (n.name == word) return n.value;
    return std::nullopt;
}

template <typename T, size_t N>
std::string_view name_of(const Named<T> (&names)[N], T value) {
    for (const auto& n : names)
        if (n.value == value) return n.name;
    // Empty for a value the table lacks. DocumentSetting::Kind::after_polls and
    // PrintSpeed::Unit::instant are such values, so describe() handles both before it asks here.
    return {};
}

// "(open, closed)", with what else the value may be after the names.
template <typename T, size_t N>
std::string choices(const Named<T> (&names)[N], std::string_view more = {}) {
    std::string text = "(";
    for (const auto& n : names) text += std::string(n.name) + ", ";
    // Cuts the ", " after the last name. Whatever is passed as more must therefore bring its own
    // leading comma.
    text.resize(text.size() - 2);
    return text + std::string(more) + ")";
}

// Each setting reads its value into s, or says what the value may be.
using ApplyValue = bool (*)(Settings& s, std::string_view value, std::string* allowed);

// The field and its table are template arguments, so each pair becomes a plain function that fits
// the ApplyValue pointer in kSettingKeys.
template <auto Field, const auto& Names>
bool apply_named(Settings& s, std::string_view value, std::string* allowed) {
    const auto v = value_named(Names, value);
    if (!v) return fail(allowed, choices(Names));
    s.*Field = *v;
    return true;
}

template <bool Settings::*Field>
bool apply_switch(Settings& s, std::string_view value, std::string* allowed) {
    const auto on = parse_switch(value);
    if (!on) return fail(allowed, "(yes, no)");
    s.*Field = *on;
    return true;
}

bool apply_paper(Settings& s, std::string_view value, std::string* allowed) {
    // A new paper value ends any run-out set before; otherwise paper=ok would leave run_out in
    // place and describe() would still tell the old out-after. When the value is then refused,
    // only the copy made by Settings::apply has lost it.
    s.run_out.reset();
    if (value.starts_with("out-after:")) {
        // 10 is the length of "out-after:". For "out-after:rows:240" this leaves "rows:240"; the
        // unit's name takes five characters more and parse_count reads 240. A count of 0 is
        // accepted.
        const std::string_view count = value.substr(10);
        for (const auto& unit : kRunOutUnits)
            if (count.starts_with(unit.name))
                if (const auto n = parse_count(count.substr(unit.name.size()))) {
                    s.paper = PaperState::near_end;
                    s.run_out = PaperRunOut{unit.value, *n};
                    return true;
                }
        return fail(allowed, "(out-after:bytes:N or out-after:rows:N)");
    }
    const auto state = value_named(kPaperNames, value);
    if (!state) return fail(allowed, choices(kPaperNames, ", out-after:bytes:N, out-after:rows:N"));
    s.paper = *state;
    return true;
}

bool apply_document(Settings& s, std::string_view value, std::string* allowed) {
    if (const auto kind = value_named(kDocumentNames, value)) {
        s.document = {*kind, 0};
        return true;
    }
    if (!value.starts_with("after:")) return fail(allowed, choices(kDocumentNames, ", after:N"));
    // 6 is the length of "after:". Zero is a valid count here, unlike the rate in apply_speed.
    const auto n = parse_count(value.substr(6));
    if (!n) return fail(allowed, "(after:N needs a number)");
    s.document = {DocumentSetting::Kind::after_polls, *n};
    return true;
}

bool apply_speed(Settings& s, std::string_view value, std::string* allowed) {
    if (value == "instant") {
        s.speed = {PrintSpeed::Unit::instant, 0};
        return true;
    }
    const size_t colon = value.find(':');
    // Without a colon substr takes the whole text, and the missing rate refuses it even if it
    // names a unit: "lines" alone fails, "lines:5" gives five lines per second.
    const auto unit = value_named(kSpeedUnits, value.substr(0, colon));
    const auto rate = colon == std::string_view::npos ? std::nullopt : parse_count(value.substr(colon + 1));
    if (!unit || !rate || *rate == 0) return fail(allowed, "(instant, bytes:N, lines:N with N > 0)");
    s.speed = {*unit, *rate};
    return true;
}

bool apply_buffer(Settings& s, std::string_view value, std::string* allowed) {
    const auto n = parse_count(value);
    // The message spells out the value of kMinReceiveBuffer, so the two change together.
    if (!n || *n < kMinReceiveBuffer) return fail(allowed, "(a byte count, at least 64)");
    s.receive_buffer = *n;
    return true;
}

// The settings, in the order describe() tells them.
constexpr struct {
    std::string_view key;
    ApplyValue apply;
} kSettingKeys[] = {
    {"paper", apply_paper},
    {"drawer", apply_named<&Settings::drawer, kDrawerNames>},
    {"document", apply_document},
    {"presenter", apply_named<&Settings::presenter, kPresenterNames>},
    {"offline", apply_switch<&Settings::offline>},
    {"codepage", apply_named<&Settings::code_page, kCodePageNames>},
    {"speed", apply_speed},
    {"status-transcript", apply_switch<&Settings::status_in_transcript>},
    {"buffer", apply_buffer},
};

}  // namespace

bool Settings::apply(std::string_view assignment, std::string* error) {
    // Only the first '=' splits, so a value may contain more of them. Nothing is trimmed: "paper =
    // ok" asks for the key "paper " with a space and is refused as unknown.
    const size_t eq = assignment.find('=');
    if (eq == std::string_view::npos)
        return fail(error, "expected key=value, got \"" + std::string(assignment) + "\"");
    const std::string_view key = assignment.substr(0, eq);
    const std::string_view value = assignment.substr(eq + 1);
    for (const auto& setting : kSettingKeys) {
        if (setting.key != key) continue;
        // Applied to a copy, so a refused value leaves every setting as it was.
        Settings changed = *this;
        std::string allowed;
        if (!setting.apply(changed, value, &allowed))
            return fail(error, "unknown value \"" + std::string(value) + "\" for " + std::string(key) + " " +
                                   allowed);
        *this = changed;
        return true;
    }
    return fail(error, "unknown setting \"" + std::string(key) + "\"");
}

// Default settings read "paper=ok drawer=closed document=absent presenter=empty offline=no
// codepage=cp850 speed=instant status-transcript=no". Each word is in the form that apply() takes,
// one assignment per call.
std::string Settings::describe() const {
    std::string s = "paper=";
    // A pending run-out is told instead of the paper state, which would read only near-end and
    // lose the unit and the count.
    if (run_out)
        s += "out-after:" + std::string(name_of(kRunOutUnits, run_out->unit)) + std::to_string(run_out->left);
    else
        s += name_of(kPaperNames, paper);
    s += " drawer=" + std::string(name_of(kDrawerNames, drawer));
    s += " document=";
    s += document.kind == DocumentSetting::Kind::after_polls
             ? "after:" + std::to_string(document.polls)
             : std::string(name_of(kDocumentNames, document.kind));
    s += " presenter=" + std::string(name_of(kPresenterNames, presenter));
    s += offline ? " offline=yes" : " offline=no";
    s += " codepage=" + std::string(name_of(kCodePageNames, code_page));
    s += " speed=";
    s += speed.unit == PrintSpeed::Unit::instant
             ? std::string("instant")
             : std::string(name_of(kSpeedUnits, speed.unit)) + ":" + std::to_string(speed.rate);
    s += status_in_transcript ? " status-transcript=yes" : " status-transcript=no";
    // Told only when changed, so the usual state reads as it always has.
    if (receive_buffer != Settings{}.receive_buffer) s += " buffer=" + std::to_string(receive_buffer);
    return s;
}

}  // namespace quenda::vprinter
