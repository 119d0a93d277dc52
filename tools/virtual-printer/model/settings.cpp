#include "settings.h"

#include <optional>

#include "code_pages.h"

namespace quenda::vprinter {
namespace {

// Below this a held line could not even take a whole status request's worth of slack.
constexpr unsigned kMinReceiveBuffer = 64;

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

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

bool Settings::apply(std::string_view assignment, std::string* error) {
    const size_t eq = assignment.find('=');
    if (eq == std::string_view::npos)
        return fail(error, "expected key=value, got \"" + std::string(assignment) + "\"");
    const std::string_view key = assignment.substr(0, eq);
    const std::string_view value = assignment.substr(eq + 1);
    const std::string bad_value = "unknown value \"" + std::string(value) + "\" for " + std::string(key);

    if (key == "paper") {
        if (value.starts_with("out-after:")) {
            const std::string_view count = value.substr(10);
            const bool rows = count.starts_with("rows:");
            const auto n =
                rows || count.starts_with("bytes:") ? parse_count(count.substr(rows ? 5 : 6)) : std::nullopt;
            if (!n) return fail(error, bad_value + " (out-after:bytes:N or out-after:rows:N)");
            paper = PaperState::near_end;
            run_out = PaperRunOut{rows ? PaperRunOut::Unit::rows : PaperRunOut::Unit::bytes, *n};
        } else if (value == "ok")
            paper = PaperState::ok;
        else if (value == "near-end")
            paper = PaperState::near_end;
        else if (value == "out")
            paper = PaperState::out;
        else
            return fail(error, bad_value + " (ok, near-end, out, out-after:bytes:N, out-after:rows:N)");
        if (!value.starts_with("out-after:")) run_out.reset();
    } else if (key == "drawer") {
        if (value == "open")
            drawer = DrawerState::open;
        else if (value == "closed")
            drawer = DrawerState::closed;
        else
            return fail(error, bad_value + " (open, closed)");
    } else if (key == "document") {
        if (value == "absent") {
            document = {DocumentSetting::Kind::absent, 0};
        } else if (value == "present") {
            document = {DocumentSetting::Kind::present, 0};
        } else if (value.starts_with("after:")) {
            const auto n = parse_count(value.substr(6));
            if (!n) return fail(error, bad_value + " (after:N needs a number)");
            document = {DocumentSetting::Kind::after_polls, *n};
        } else {
            return fail(error, bad_value + " (absent, present, after:N)");
        }
    } else if (key == "presenter") {
        if (value == "empty")
            presenter = PresenterState::empty;
        else if (value == "holding")
            presenter = PresenterState::holding_paper;
        else
            return fail(error, bad_value + " (empty, holding)");
    } else if (key == "offline") {
        const auto on = parse_switch(value);
        if (!on) return fail(error, bad_value + " (yes, no)");
        offline = *on;
    } else if (key == "codepage") {
        if (value == "cp850")
            code_page = CodePage::cp850;
        else if (value == "cp437")
            code_page = CodePage::cp437;
        else if (value == "latin1")
            code_page = CodePage::latin1;
        else
            return fail(error, bad_value + " (cp850, cp437, latin1)");
    } else if (key == "speed") {
        if (value == "instant") {
            speed = {PrintSpeed::Unit::instant, 0};
        } else {
            const size_t colon = value.find(':');
            const std::string_view unit = value.substr(0, colon);
            const auto rate =
                colon == std::string_view::npos ? std::nullopt : parse_count(value.substr(colon + 1));
            if (!rate || *rate == 0 || (unit != "bytes" && unit != "lines"))
                return fail(error, bad_value + " (instant, bytes:N, lines:N with N > 0)");
            speed = {
                unit == "bytes" ? PrintSpeed::Unit::bytes_per_second : PrintSpeed::Unit::lines_per_second,
                *rate};
        }
    } else if (key == "status-transcript") {
        const auto on = parse_switch(value);
        if (!on) return fail(error, bad_value + " (yes, no)");
        status_in_transcript = *on;
    } else if (key == "buffer") {
        const auto n = parse_count(value);
        if (!n || *n < kMinReceiveBuffer) return fail(error, bad_value + " (a byte count, at least 64)");
        receive_buffer = *n;
    } else {
        return fail(error, "unknown setting \"" + std::string(key) + "\"");
    }
    return true;
}

std::string Settings::describe() const {
    static const char* const paper_names[] = {"ok", "near-end", "out"};
    std::string s = "paper=" + std::string(paper_names[static_cast<int>(paper)]);
    if (run_out)
        s = std::string("paper=out-after:") +
            (run_out->unit == PaperRunOut::Unit::rows ? "rows:" : "bytes:") + std::to_string(run_out->left);
    s += drawer == DrawerState::open ? " drawer=open" : " drawer=closed";
    switch (document.kind) {
        case DocumentSetting::Kind::absent: s += " document=absent"; break;
        case DocumentSetting::Kind::present: s += " document=present"; break;
        case DocumentSetting::Kind::after_polls:
            s += " document=after:" + std::to_string(document.polls);
            break;
    }
    s += presenter == PresenterState::empty ? " presenter=empty" : " presenter=holding";
    s += offline ? " offline=yes" : " offline=no";
    s += " codepage=" + std::string(code_page_name(code_page));
    switch (speed.unit) {
        case PrintSpeed::Unit::instant: s += " speed=instant"; break;
        case PrintSpeed::Unit::bytes_per_second: s += " speed=bytes:" + std::to_string(speed.rate); break;
        case PrintSpeed::Unit::lines_per_second: s += " speed=lines:" + std::to_string(speed.rate); break;
    }
    s += status_in_transcript ? " status-transcript=yes" : " status-transcript=no";
    // Told only when changed, so the usual state reads as it always has.
    if (receive_buffer != Settings{}.receive_buffer) s += " buffer=" + std::to_string(receive_buffer);
    return s;
}

}  // namespace quenda::vprinter
