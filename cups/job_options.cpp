/*
 * Reads the cut and letter options from CUPS's option string by exact match against two small
 * tables. cupsParseOptions builds a list, and pick looks up one option in it, leaving the caller's
 * default in place when the option is absent. Other options in the string are not looked at.
 */
#include "job_options.h"

#include <cups/cups.h>

#include <array>
#include <string_view>

namespace quenda::cups {

namespace {

struct Choice {
    std::string_view name;
    int value;
};

// The array is fixed at three: a shorter table would still compile, padded with an empty name that
// an empty value matches.
struct Option {
    const char* name;
    std::array<Choice, 3> choices;
};

constexpr Option kCut{"quenda-cut", {{{"partial", 0}, {"full", 1}, {"none", -1}}}};
constexpr Option kLetter{"quenda-letter", {{{"condensed", 0}, {"normal", 1}, {"elite", 2}}}};

// The choice named in the options, the default when the option is absent.
bool pick(const Option& option, int num_options, cups_option_t* options, int* value, std::string* why) {
    const char* given = cupsGetOption(option.name, num_options, options);
    if (given == nullptr) return true;
    std::string names;
    for (const Choice& choice : option.choices) {
        if (choice.name == given) {
            *value = choice.value;
            return true;
        }
        // Collected for the message below, which is reached when no name matched.
        names += (names.empty() ? "" : ", ") + std::string(choice.name);
    }
    *why = std::string(option.name) + "=" + given + " is not one of " + names;
    return false;
}

}  // namespace

// A null option string counts as empty, but why must point to a string.
std::optional<JobOptions> parse_job_options(const char* option_string, std::string* why) {
    cups_option_t* options = nullptr;
    int count = cupsParseOptions(option_string != nullptr ? option_string : "", 0, &options);
    JobOptions job;
    // pick writes through an int*, and the field is a short.
    int letter = job.letter_type;
    bool ok = pick(kCut, count, options, &job.cut, why) && pick(kLetter, count, options, &letter, why);
    // The message in *why is a copy, so the list can be freed before ok is tested, on both paths.
    cupsFreeOptions(count, options);
    if (!ok) return std::nullopt;
    job.letter_type = static_cast<short>(letter);
    return job;
}

}  // namespace quenda::cups
