/*
 * Translates status codes into CUPS's reason keywords and writes the STATE: lines that bring CUPS
 * up to date. read_status_code looks a code up in a table, and state_changes compares two sets of
 * keywords. Nothing is remembered here between calls: the caller keeps the set it showed last and
 * passes it back.
 */
#include "printer_state.h"

#include <array>
#include <string_view>

namespace quenda::cups {

namespace {

struct Meaning {
    int code;
    const char* reason;  // nullptr: all well
    bool printable;
    const char* message;
};

// The codes a printer in its normal mode answers on either link; any
// other answer (a code of another mode, -2 for none) is taken as offline.
constexpr std::array<Meaning, 5> kMeanings{{
    {24, nullptr, true, "ready"},   // serial, all well
    {144, nullptr, true, "ready"},  // parallel, all well
    {5, "media-low-report", true, "paper near its end"},
    {32, "media-empty-error", false, "paper out"},
    {9, "offline-report", false, "offline"},
}};

}  // namespace

Reading read_status_code(int code) {
    Reading reading;
    for (const Meaning& meaning : kMeanings) {
        if (meaning.code != code) continue;
        // A reason need not stop a job: code 5 reports media-low-report and is still printable.
        if (meaning.reason != nullptr) reading.reasons.insert(meaning.reason);
        reading.printable = meaning.printable;
        reading.message = meaning.message;
        return reading;
    }
    // No code matched, and printable keeps its default of false. A code of 17 would read "offline
    // (status 17)".
    reading.reasons.insert("offline-report");
    reading.message =
        code == -2 ? "no answer from the printer" : "offline (status " + std::to_string(code) + ")";
    return reading;
}

// Removals come before additions, each list in the set's sorted order. From media-empty-error to
// media-low-report gives "STATE: -media-empty-error", then "STATE: +media-low-report".
std::string state_changes(const std::set<std::string>& shown, const std::set<std::string>& now) {
    std::string added, removed;
    for (const auto& reason : now)
        if (!shown.contains(reason)) added += (added.empty() ? "" : ",") + reason;
    for (const auto& reason : shown)
        if (!now.contains(reason)) removed += (removed.empty() ? "" : ",") + reason;
    std::string lines;
    if (!removed.empty()) lines += "STATE: -" + removed + "\n";
    if (!added.empty()) lines += "STATE: +" + added + "\n";
    return lines;
}

std::string first_state(const std::set<std::string>& now) {
    // The drawer's keyword is not in kMeanings, so it is named here. A new keyword reported from
    // outside that table has to be added too, or one left by an earlier job would never be
    // cleared.
    std::set<std::string> reported{kDrawerOpenReason, "offline-report"};
    for (const Meaning& meaning : kMeanings)
        if (meaning.reason != nullptr) reported.insert(meaning.reason);
    std::set<std::string> stale;
    for (const auto& reason : reported)
        if (!now.contains(reason)) stale.insert(reason);
    // The first call yields only the removal line and the second only the addition line. With now
    // empty, all four keywords are cleared and nothing is set.
    return state_changes(stale, {}) + state_changes({}, now);
}

}  // namespace quenda::cups
