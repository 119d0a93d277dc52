// The receipt layout against the table of cases it shares with the Python
// package (tests/layout/layout_cases.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quenda/code_page.hpp"
#include "quenda/layout.hpp"

namespace {

// One case as read from the table. Option values stay text here; lay_out() converts them and
// supplies the defaults.
struct LayoutCase {
    int line = 0;  // where it begins in the table
    std::string operation;
    std::map<std::string, std::string> options;
    std::vector<std::string> inputs;
    std::vector<std::string> expected;  // UTF-8
    bool refused = false;
};

// A "case " line opens a case, and the "<", "> |" and "!" lines after it add to the latest one, so
// none of these may come before the first "case " line. Lines that begin otherwise are skipped.
std::vector<LayoutCase> read_cases() {
    std::ifstream table(QUENDA_LAYOUT_CASES);
    EXPECT_TRUE(table) << "cannot read " << QUENDA_LAYOUT_CASES;
    std::vector<LayoutCase> cases;
    std::string line;
    for (int number = 1; std::getline(table, line); ++number) {
        if (line.rfind("case ", 0) == 0) {
            LayoutCase c;
            c.line = number;
            std::istringstream words(line.substr(5));
            words >> c.operation;
            for (std::string option; words >> option;) {
                // Splits at the first equals sign, so "width=10" is stored as width and 10. Words
                // end at white space, so a value cannot contain a space.
                const auto equals = option.find('=');
                c.options[option.substr(0, equals)] = option.substr(equals + 1);
            }
            cases.push_back(std::move(c));
        } else if (line.rfind("<", 0) == 0) {
            // Drops the "<" and the space after it. A bare "<" stands for an empty input.
            cases.back().inputs.push_back(line.size() > 2 ? line.substr(2) : "");
        } else if (line.rfind("> |", 0) == 0) {
            // The 4 is the three characters of "> |" plus the closing bar: "> |ab  |" has 8
            // characters and yields the 4 of "ab  ". The bars let trailing spaces count in the
            // comparison.
            cases.back().expected.push_back(line.substr(3, line.size() - 4));
        } else if (line.rfind("!", 0) == 0) {
            cases.back().refused = true;
        }
    }
    return cases;
}

quenda::Align align_of(char letter) {
    return letter == 'r' ? quenda::Align::right : letter == 'c' ? quenda::Align::center : quenda::Align::left;
}

// The lines of one case, in the code page.
std::vector<std::string> lay_out(const LayoutCase& c) {
    const auto option = [&](const std::string& key, const std::string& otherwise = "") {
        const auto found = c.options.find(key);
        return found == c.options.end() ? otherwise : found->second;
    };
    const quenda::Unmappable unmappable =
        option("transliterate") == "yes" ? quenda::Unmappable::transliterate : quenda::Unmappable::raise;
    std::vector<std::string> inputs;
    // The layout functions get code-page bytes, in which é is one byte instead of the two it has
    // in UTF-8.
    for (const std::string& input : c.inputs) inputs.push_back(quenda::encode(input, unmappable).bytes);
    std::string joined;
    for (size_t i = 0; i < inputs.size(); ++i) joined += (i > 0 ? "\n" : "") + inputs[i];
    // An operation that needs no width, such as characters_per_line, may leave it out.
    const int width = std::stoi(option("width", "0"));

    if (c.operation == "characters_per_line") {
        const std::string letters = option("letters");
        const auto type = letters == "condensed" ? quenda::LetterType::condensed
                          : letters == "elite"   ? quenda::LetterType::elite
                                                 : quenda::LetterType::normal;
        return {std::to_string(quenda::characters_per_line(type, option("expanded") == "yes"))};
    }
    if (c.operation == "wrap") return quenda::wrap(joined, width);
    if (c.operation == "left") return quenda::align(joined, width, quenda::Align::left);
    if (c.operation == "center") return quenda::align(joined, width, quenda::Align::center);
    if (c.operation == "right") return quenda::align(joined, width, quenda::Align::right);
    if (c.operation == "left_right")
        return quenda::left_right(inputs.at(0), inputs.at(1), width, option("fill", " ")[0]);
    if (c.operation == "rule") return {quenda::rule(width, option("char", "-")[0])};
    if (c.operation == "columns") {
        std::vector<quenda::Column> layout;
        std::istringstream specs(option("columns"));
        for (std::string spec; std::getline(specs, spec, ',');) {
            // stoi stops at the first character that is not a digit, so "12r" gives width 12 and
            // back() gives the r. A plain "12" ends in a digit, which align_of() takes as left.
            layout.push_back({std::stoi(spec), align_of(spec.back())});
        }
        // The views point into inputs, which must stay unchanged until columns() has returned.
        const std::vector<std::string_view> cells(inputs.begin(), inputs.end());
        return quenda::columns(cells, layout, width);
    }
    // A misspelt operation in the table fails the test here, even if the case expects no lines.
    ADD_FAILURE() << "line " << c.line << ": no operation " << c.operation;
    return {};
}

TEST(Layout, EveryCaseOfTheSharedTable) {
    const std::vector<LayoutCase> cases = read_cases();
    // With no cases the loop below would check nothing and the test would pass.
    ASSERT_FALSE(cases.empty());
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("the case at line " + std::to_string(c.line) + ", " + c.operation);
        if (c.refused) {
            EXPECT_THROW(lay_out(c), quenda::LayoutError);
            continue;
        }
        std::vector<std::string> lines;
        // The expected lines are UTF-8, so the bytes are decoded before they are compared.
        for (const std::string& line : lay_out(c)) lines.push_back(quenda::decode(line));
        EXPECT_EQ(lines, c.expected);
    }
}

}  // namespace
